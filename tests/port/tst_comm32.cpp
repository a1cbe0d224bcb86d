// The serial component against a pseudo-terminal: line settings, refused opens, writes, receive, hang-up.
#include "port/comm32.h"
#include "pty_modem.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <termios.h>

namespace {

qint64 CpuMicroseconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

QString OpenError(TComm32& port) {
    try {
        port.Open();
    } catch (const ECommsError& e) {
        // what() carries the same text for code that only sees std::exception.
        if (QString::fromUtf8(e.what()) != e.Message())
            return QStringLiteral("what() differs: ") + QString::fromUtf8(e.what());
        return e.Message();
    }
    return {};
}

} // namespace

class TstComm32 : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void opensWithLineSettings_data();
    void opensWithLineSettings();
    void refusedOpens_data();
    void refusedOpens();
    void writeGoesOutAtOnce();
    void receivedBytesReachHandler();
    void bytesFromBeforeTheOpenAreDropped();
    void hangUpStopsReading();
};

void TstComm32::defaults() {
    TComm32 port;
    QCOMPARE(port.CommPort, QStringLiteral("COM2"));
    QCOMPARE(port.BaudRate, 9600);
    QCOMPARE(port.Parity, pNone);
    QCOMPARE(port.FlowControl, fcNone);
    QCOMPARE(port.ByteSize, sz_8);
    QCOMPARE(port.StopBits, sb1_0);
    QVERIFY(!port.Connected());
}

void TstComm32::opensWithLineSettings_data() {
    QTest::addColumn<qint32>("baud");
    QTest::addColumn<TParity>("parity");
    QTest::addColumn<TStopBits>("stopBits");
    QTest::addColumn<speed_t>("speed");
    QTest::addColumn<bool>("odd");
    QTest::addColumn<bool>("twoStops");
    QTest::newRow("link 1000000 8O1") << 1000000 << pOdd << sb1_0 << speed_t(B1000000) << true << false;
    QTest::newRow("9600 8N2") << 9600 << pNone << sb2_0 << speed_t(B9600) << false << true;
}

void TstComm32::opensWithLineSettings() {
    QFETCH(qint32, baud);
    QFETCH(TParity, parity);
    QFETCH(TStopBits, stopBits);
    QFETCH(speed_t, speed);
    QFETCH(bool, odd);
    QFETCH(bool, twoStops);
    PtyModem pty;
    QVERIFY(pty.IsValid());
    TComm32 port;
    port.CommPort = pty.SlavePath();
    port.BaudRate = baud;
    port.Parity = parity;
    port.StopBits = stopBits;
    QCOMPARE(OpenError(port), QString());
    QVERIFY(port.Connected());
    port.RaiseRTS(); // refused by a pseudo-terminal, which must not matter

    // Linux pseudo-terminals force CS8 and clear PARENB whatever is asked, but keep PARODD, CSTOPB and
    // the speed, so those show what was applied.
    termios t{};
    QCOMPARE(::tcgetattr(int(port.Handle()), &t), 0);
    QCOMPARE((t.c_cflag & PARODD) != 0, odd);
    QCOMPARE((t.c_cflag & CSTOPB) != 0, twoStops);
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(t.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
    QCOMPARE(::cfgetospeed(&t), speed);
    QCOMPARE(::cfgetispeed(&t), speed);

    port.Close();
    QVERIFY(!port.Connected());
    QCOMPARE(port.Handle(), qintptr(-1));
    port.Close(); // nothing on a closed port
    // Closing released the device: it opens again.
    QCOMPARE(OpenError(port), QString());
    QVERIFY(port.Connected());
}

enum class Setup {
    EmptyName,
    MissingDevice,
    MissingComN,
    RegularFile,
    Directory,
    AlreadyOpen,
    OtherInstance,
    OtherInstanceViaSymlink,
    BadSettings
};

void TstComm32::refusedOpens_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("message");
    const QString cannot = QStringLiteral("Невозможно открыть порт!");
    const QString notCom = QStringLiteral("Задан не COM-порт");
    QTest::newRow("empty name") << Setup::EmptyName << cannot;
    QTest::newRow("missing device") << Setup::MissingDevice << cannot;
    QTest::newRow("missing COM300") << Setup::MissingComN << cannot;
    QTest::newRow("regular file") << Setup::RegularFile << notCom;
    QTest::newRow("directory") << Setup::Directory << notCom;
    QTest::newRow("already open") << Setup::AlreadyOpen << QStringLiteral("Заданный порт уже открыт!");
    QTest::newRow("in use by another") << Setup::OtherInstance << cannot;
    QTest::newRow("in use, opened via symlink") << Setup::OtherInstanceViaSymlink << cannot;
    QTest::newRow("settings refused")
        << Setup::BadSettings << QStringLiteral("Неверно заданы параметры порта!");
}

void TstComm32::refusedOpens() {
    QFETCH(Setup, setup);
    QFETCH(QString, message);
    PtyModem pty;
    QVERIFY(pty.IsValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TComm32 holder; // the other user of the device, where there is one
    holder.CommPort = pty.SlavePath();
    TComm32 port;

    switch (setup) {
    case Setup::EmptyName:
        port.CommPort = QString();
        break;
    case Setup::MissingDevice:
        port.CommPort = dir.filePath(QStringLiteral("ttyNone"));
        break;
    case Setup::MissingComN:
        port.CommPort = QStringLiteral("COM300");
        break;
    case Setup::RegularFile: {
        QFile f(dir.filePath(QStringLiteral("plain")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        port.CommPort = f.fileName();
        break;
    }
    case Setup::Directory:
        port.CommPort = dir.path();
        break;
    case Setup::AlreadyOpen:
        port.CommPort = pty.SlavePath();
        QCOMPARE(OpenError(port), QString());
        break;
    case Setup::OtherInstance:
        QCOMPARE(OpenError(holder), QString());
        port.CommPort = pty.SlavePath();
        break;
    case Setup::OtherInstanceViaSymlink:
        QCOMPARE(OpenError(holder), QString());
        port.CommPort = dir.filePath(QStringLiteral("modem"));
        QVERIFY(QFile::link(pty.SlavePath(), port.CommPort));
        break;
    case Setup::BadSettings:
        port.CommPort = pty.SlavePath();
        port.BaudRate = -1;
        break;
    }

    QCOMPARE(OpenError(port), message);
    QCOMPARE(port.Connected(), setup == Setup::AlreadyOpen);
    if (setup == Setup::AlreadyOpen)
        return;
    QCOMPARE(port.Handle(), qintptr(-1));

    // A refused open holds nothing: once the other user is gone and the settings are sound, the same
    // component opens the device.
    holder.Close();
    port.BaudRate = 9600;
    if (setup == Setup::OtherInstance || setup == Setup::OtherInstanceViaSymlink ||
        setup == Setup::BadSettings) {
        QCOMPARE(OpenError(port), QString());
        QVERIFY(port.Connected());
    }
}

void TstComm32::writeGoesOutAtOnce() {
    PtyModem pty;
    QVERIFY(pty.IsValid());
    TComm32 port;
    port.CommPort = pty.SlavePath();
    const QByteArray frame = QByteArray::fromHex("5C5954570110 8E");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.constData());

    QVERIFY(!port.Write(bytes, std::uint16_t(frame.size())));
    QCOMPARE(OpenError(port), QString());
    QVERIFY(port.Write(bytes, std::uint16_t(frame.size())));
    // No event loop runs here: the bytes must already be on their way when Write returns.
    QCOMPARE(pty.DrainBlocking(frame.size(), 5000), frame);

    port.Close();
    QVERIFY(!port.Write(bytes, std::uint16_t(frame.size())));
}

void TstComm32::receivedBytesReachHandler() {
    PtyModem pty;
    QVERIFY(pty.IsValid());
    TComm32 port;
    port.CommPort = pty.SlavePath();
    QByteArray got;
    int calls = 0;
    port.OnReceiveData = [&](const std::uint8_t* Buffer, std::uint16_t BufferLength) {
        QVERIFY(BufferLength > 0);
        QVERIFY(BufferLength <= TComm32::MaxChunk);
        got.append(reinterpret_cast<const char*>(Buffer), BufferLength);
        ++calls;
    };
    QCOMPARE(OpenError(port), QString());

    // All byte values, zero and parity-significant ones included, arrive unchanged and in order.
    QByteArray sent;
    for (int i = 0; i < 3000; ++i)
        sent.append(char(i * 7 % 256));
    QVERIFY(pty.Send(sent));
    QTRY_COMPARE(got.size(), sent.size());
    QCOMPARE(got, sent);
    QVERIFY(calls >= 1);
}

// A port on the given device that collects everything it receives.
struct ReceivingPort {
    TComm32 port;
    QByteArray got;
    explicit ReceivingPort(const QString& device) {
        port.CommPort = device;
        port.OnReceiveData = [this](const std::uint8_t* Buffer, std::uint16_t BufferLength) {
            got.append(reinterpret_cast<const char*>(Buffer), BufferLength);
        };
    }
};

// A pseudo-terminal keeps what the modem sent while another user had it open; such bytes (a Poll long
// answered or never meant for us) must not reach the new link.
void TstComm32::bytesFromBeforeTheOpenAreDropped() {
    PtyModem pty;
    QVERIFY(pty.IsValid());
    const int other = ::open(QFile::encodeName(pty.SlavePath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(other >= 0);
    QVERIFY(pty.Send("stale"));
    ::close(other);

    ReceivingPort r(pty.SlavePath());
    QCOMPARE(OpenError(r.port), QString());
    QVERIFY(pty.Send("fresh"));
    QTRY_COMPARE(r.got, QByteArray("fresh"));
}

void TstComm32::hangUpStopsReading() {
    PtyModem pty;
    QVERIFY(pty.IsValid());
    ReceivingPort r(pty.SlavePath());
    TComm32& port = r.port;
    QByteArray& got = r.got;
    QCOMPARE(OpenError(port), QString());
    QVERIFY(pty.Send("poll"));
    QTRY_COMPARE(got, QByteArray("poll"));

    pty.HangUp();
    // Over a second of event loop the process must mostly sleep: a hung-up tty that is still polled
    // keeps one core busy.
    QTimer window;
    window.setSingleShot(true);
    QSignalSpy elapsed(&window, &QTimer::timeout);
    const qint64 cpuBefore = CpuMicroseconds();
    window.start(1000);
    QVERIFY(elapsed.wait(10000));
    const qint64 cpuUsed = CpuMicroseconds() - cpuBefore;
    qInfo("CPU time over 1 s after hang-up: %lld us", cpuUsed);
    QVERIFY2(cpuUsed < 300000, qPrintable(QString::number(cpuUsed)));

    QVERIFY(port.DeviceLost());
    QCOMPARE(got, QByteArray("poll"));
    QVERIFY(port.Connected());
    const std::uint8_t poll[7] = {0x5C, 0x59, 0x54, 0x57, 0x01, 0x00, 0x9E};
    QVERIFY(!port.Write(poll, 7));
    port.Close();
    QVERIFY(!port.Connected());
    QVERIFY(!port.DeviceLost());
}

QTEST_GUILESS_MAIN(TstComm32)
#include "tst_comm32.moc"
