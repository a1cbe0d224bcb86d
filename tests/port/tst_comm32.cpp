// The serial component against a pseudo-terminal: line settings, refused opens, COMn names through a stand-in
// folder, writes, a full output queue, receive, hang-up, and use from a worker thread.
#include "port/comm32.h"
#include "port/port_names.h"
#include "sim/pseudo_terminal.h"
#include "support/wire.h"

#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <fcntl.h>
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

// A 42-byte firmware block frame numbered by its offset and data, so a frame lost, repeated or cut short
// shows in the bytes the modem receives.
QByteArray BlockFrame(int n) {
    QByteArray data(32, char(n & 0xFF));
    data[0] = char(n >> 8);
    return Frame(0x01, Block((n * 32) & 0xFFFF, data));
}

bool WriteFrame(TComm32& port, const QByteArray& frame) {
    return port.Write(reinterpret_cast<const std::uint8_t*>(frame.constData()), std::uint16_t(frame.size()));
}

// Writes numbered frames, with nobody reading the other side, until the output queue refuses one; returns
// the bytes of the frames it took (empty when it never filled).
QByteArray FillOutputQueue(TComm32& port) {
    QByteArray taken;
    for (int n = 0; n < 100000; ++n) {
        const QByteArray frame = BlockFrame(n);
        if (!WriteFrame(port, frame))
            return taken;
        taken += frame;
    }
    return {};
}

// Runs the event loop for ms milliseconds: time for errors, notifiers and handlers to show themselves.
bool RunEventLoop(int ms) {
    QTimer window;
    window.setSingleShot(true);
    QSignalSpy elapsed(&window, &QTimer::timeout);
    window.start(ms);
    return elapsed.wait(ms + 10000);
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
    void comNamesOpenThroughTheFolder();
    void fullOutputQueueIsNotALostDevice();
    void hangUpReleasesTheDeviceOnce_data();
    void hangUpReleasesTheDeviceOnce();
    void rtsRequestIsRecorded();
    void worksOnAWorkerThread();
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
    PseudoTerminal pty;
    QVERIFY(pty.IsValid());
    TComm32 port;
    port.CommPort = pty.SlavePath();
    port.BaudRate = baud;
    port.Parity = parity;
    port.StopBits = stopBits;
    QCOMPARE(OpenError(port), QString());
    QVERIFY(port.Connected());
    // A pseudo-terminal refuses low-latency mode; the open goes on as before (here and in every test below).
    QVERIFY(!port.LowLatency());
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
    PseudoTerminal pty;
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
    PseudoTerminal pty;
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
    PseudoTerminal pty;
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
    PseudoTerminal pty;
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

// What tests of the whole program rely on: COMn names reach the pseudo-terminals linked in the folder.
void TstComm32::comNamesOpenThroughTheFolder() {
    PseudoTerminal first;
    PseudoTerminal third;
    QVERIFY(first.IsValid() && third.IsValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::link(first.SlavePath(), dir.filePath(QStringLiteral("COM1"))));
    QVERIFY(QFile::link(third.SlavePath(), dir.filePath(QStringLiteral("COM3"))));
    SetComDeviceFolder(dir.path());
    const auto restore = qScopeGuard([] { SetComDeviceFolder(QString()); });

    TComm32 port;
    port.CommPort = QStringLiteral("COM3");
    QCOMPARE(OpenError(port), QString());
    const QByteArray frame = QByteArray::fromHex("5C5954570110 8E");
    QVERIFY(WriteFrame(port, frame));
    QCOMPARE(third.DrainBlocking(frame.size(), 5000), frame);
    QCOMPARE(first.Drain(), QByteArray());
    port.Close();

    port.CommPort = QStringLiteral("COM2");
    QCOMPARE(OpenError(port), QStringLiteral("Невозможно открыть порт!"));
}

// The modem stops reading for a moment: the queue fills, a write is refused, and the port must stay usable.
// Only whole frames may reach the modem, in order, and never the refused one (a late copy of an answer can
// make the modem carry out a command twice).
void TstComm32::fullOutputQueueIsNotALostDevice() {
    PseudoTerminal pty;
    QVERIFY(pty.IsValid());
    ReceivingPort r(pty.SlavePath());
    int lost = 0;
    r.port.OnDeviceLost = [&] { ++lost; };
    QCOMPARE(OpenError(r.port), QString());

    const QByteArray taken = FillOutputQueue(r.port);
    QVERIFY2(!taken.isEmpty(), "the output queue never filled");
    QVERIFY(!WriteFrame(r.port, BlockFrame(0))); // still full
    QVERIFY(RunEventLoop(100));
    QVERIFY(!r.port.DeviceLost());
    QVERIFY(r.port.Connected());
    QCOMPARE(lost, 0);

    // The modem reads again: a frame the queue took in part is finished by the event loop.
    QTRY_COMPARE(pty.Drain().size(), taken.size());
    QCOMPARE(pty.Take(), taken);

    const QByteArray next = BlockFrame(70000);
    QVERIFY(WriteFrame(r.port, next));
    QCOMPARE(pty.DrainBlocking(next.size(), 5000), next);
    QVERIFY(pty.Send("poll"));
    QTRY_COMPARE(r.got, QByteArray("poll"));
    r.port.Close();
    QCOMPARE(lost, 0);
}

enum class Loss { Idle, FoundByWrite, WithFullQueue };

void TstComm32::hangUpReleasesTheDeviceOnce_data() {
    QTest::addColumn<Loss>("loss");
    QTest::newRow("idle") << Loss::Idle;
    QTest::newRow("found by a write") << Loss::FoundByWrite;
    QTest::newRow("with a full output queue") << Loss::WithFullQueue;
}

void TstComm32::hangUpReleasesTheDeviceOnce() {
    QFETCH(Loss, loss);
    PseudoTerminal pty;
    QVERIFY(pty.IsValid());
    ReceivingPort r(pty.SlavePath());
    TComm32& port = r.port;
    int lost = 0;
    port.OnDeviceLost = [&] {
        ++lost;
        QVERIFY(port.DeviceLost());
    };
    QCOMPARE(OpenError(port), QString());
    QVERIFY(pty.Send("poll"));
    QTRY_COMPARE(r.got, QByteArray("poll"));
    if (loss == Loss::WithFullQueue)
        QVERIFY(!FillOutputQueue(port).isEmpty());

    const QByteArray poll = QByteArray::fromHex("5C5954570100 9E");
    pty.HangUp();
    if (loss == Loss::FoundByWrite) {
        QVERIFY(!WriteFrame(port, poll));
        QCOMPARE(lost, 1);
    }
    // Over a second of event loop the process must mostly sleep: a hung-up tty that is still polled, or
    // still offered the rest of a frame, keeps one core busy.
    const qint64 cpuBefore = CpuMicroseconds();
    QVERIFY(RunEventLoop(1000));
    const qint64 cpuUsed = CpuMicroseconds() - cpuBefore;
    qInfo("CPU time over 1 s after hang-up: %lld us", cpuUsed);
    QVERIFY2(cpuUsed < 300000, qPrintable(QString::number(cpuUsed)));

    QCOMPARE(lost, 1);
    QVERIFY(port.DeviceLost());
    QCOMPARE(r.got, QByteArray("poll"));
    QVERIFY(port.Connected());
    QVERIFY(!WriteFrame(port, poll));
    port.RaiseRTS();
    port.Close();
    QVERIFY(!port.Connected());
    QVERIFY(!port.DeviceLost());
    QCOMPARE(lost, 1);

    // Once per open: closing a live device is no loss, and the next open reports its own.
    PseudoTerminal second;
    QVERIFY(second.IsValid());
    port.CommPort = second.SlavePath();
    QCOMPARE(OpenError(port), QString());
    port.Close();
    QCOMPARE(lost, 1);
    QCOMPARE(OpenError(port), QString());
    second.HangUp();
    QTRY_COMPARE(lost, 2);
}

void TstComm32::rtsRequestIsRecorded() {
    PseudoTerminal pty;
    QVERIFY(pty.IsValid());
    TComm32 port;
    port.CommPort = pty.SlavePath();
    port.RaiseRTS(); // closed: nothing to request it of
    QVERIFY(!port.RtsRequested());
    QCOMPARE(OpenError(port), QString());
    QVERIFY(!port.RtsRequested());
    port.RaiseRTS(); // the pseudo-terminal refuses it; the request still counts
    QVERIFY(port.RtsRequested());
    port.Close();
    QVERIFY(!port.RtsRequested());
    QCOMPARE(OpenError(port), QString());
    QVERIFY(!port.RtsRequested());
}

// The port created, opened, written, read and lost on a thread of its own: nothing may assume the GUI
// thread, and every handler runs on the port's thread.
void TstComm32::worksOnAWorkerThread() {
    PseudoTerminal pty;
    QVERIFY(pty.IsValid());
    QThread worker;
    worker.start();
    QObject context;
    context.moveToThread(&worker);
    auto onWorker = [&](const std::function<void()>& work) {
        QVERIFY(QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection));
    };
    TComm32* port = nullptr;
    // The port goes on its own thread, and the thread stops, however the test ends.
    const auto stop = qScopeGuard([&] {
        onWorker([&] { delete port; });
        worker.quit();
        worker.wait();
    });

    QMutex lock;
    QByteArray got;
    std::atomic<int> lost = 0;
    std::atomic<int> foreignCalls = 0;
    QString openError = QStringLiteral("not run");
    onWorker([&] {
        port = new TComm32;
        port->CommPort = pty.SlavePath();
        port->OnReceiveData = [&](const std::uint8_t* Buffer, std::uint16_t BufferLength) {
            if (QThread::currentThread() != &worker)
                ++foreignCalls;
            QMutexLocker locked(&lock);
            got.append(reinterpret_cast<const char*>(Buffer), BufferLength);
        };
        port->OnDeviceLost = [&] {
            if (QThread::currentThread() != &worker)
                ++foreignCalls;
            ++lost;
        };
        openError = OpenError(*port);
    });
    QCOMPARE(openError, QString());

    QVERIFY(pty.Send("poll"));
    QTRY_VERIFY([&] {
        QMutexLocker locked(&lock);
        return got == "poll";
    }());
    const QByteArray frame = BlockFrame(1);
    bool written = false;
    onWorker([&] { written = WriteFrame(*port, frame); });
    QVERIFY(written);
    QCOMPARE(pty.DrainBlocking(frame.size(), 5000), frame);

    pty.HangUp();
    QTRY_COMPARE(lost.load(), 1);
    onWorker([&] { port->Close(); });
    QCOMPARE(lost.load(), 1);
    QCOMPARE(foreignCalls.load(), 0);
}

QTEST_GUILESS_MAIN(TstComm32)
#include "tst_comm32.moc"
