// The link's lifecycle through a pseudo-terminal playing the modem: opening, closing, a job carried out by
// polls, and the watchdog.
#include "port/comm32.h"
#include "port/modem_link.h"
#include "pty_modem.h"
#include "recording_client.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// These texts are compared with whole entries of client.log, so a changed character in one of the
// link's messages fails the tests.
const QString kOpening = QStringLiteral("Открытие портa связи:");
const QString kCannotOpen = QStringLiteral("Порт связи не может быть открыт.");
const QString kClosing = QStringLiteral("Закрытие порта связи");
const QString kClosed = QStringLiteral("Порт связи закрыт");
const QString kCleared = QStringLiteral("Очередь команд очищена!");
const QString kSilent = QStringLiteral("Модем не подключен!");
const QString kDone = QStringLiteral("Операция успешно завершена.");
const QString kLinkUp = QStringLiteral("Установлена связь с модемом.");

// In each frame written out in hex here, the last byte brings the low byte of the sum of the
// others to FF: this one sums to 161 hex, and 61 + 9E = FF.
const QByteArray kPoll = QByteArray::fromHex("5C59545701009E");

QString Opened(const QString& name) {
    return QStringLiteral("Порт связи открыт. (") + name + QLatin1Char(')');
}

// The length handed to the queue counts the type byte as well as the payload, so a command without
// payload has length 1. The cast to one byte limits the payload to 254 bytes; 255 would wrap to
// length 0.
void Push(ModemLink& link, std::uint8_t type, const QByteArray& payload = {}) {
    link.queue().PushCommand(type, reinterpret_cast<const std::uint8_t*>(payload.constData()),
                             std::uint8_t(payload.size() + 1));
}

} // namespace

class TstModemLink : public QObject {
    Q_OBJECT
private slots:
    void openLink_data();
    void openLink();
    void missingPortObject();
    void closeLink_data();
    void closeLink();
    void jobCarriedOutByPolls();
    void watchdog_data();
    void watchdog();
    void pollsKeepWatchdogFromFiring();
};

// Rows name the kind of port instead of its path, because the paths exist only once openLink() has
// made its pseudo-terminal and folder.
enum class PortName { Empty, Missing, Free, InUse };

void TstModemLink::openLink_data() {
    QTest::addColumn<PortName>("name");
    QTest::addColumn<bool>("opens");
    QTest::newRow("empty name") << PortName::Empty << false;
    QTest::newRow("missing port") << PortName::Missing << false;
    QTest::newRow("port in use") << PortName::InUse << false;
    QTest::newRow("free port") << PortName::Free << true;
}

void TstModemLink::openLink() {
    QFETCH(PortName, name);
    QFETCH(bool, opens);
    PtyModem pty;
    QVERIFY(pty.IsValid());
    QTemporaryDir dir;
    // Opened only for the row in use. It lives until the test returns, so the slave stays taken
    // while the link tries it.
    TComm32 other;
    other.CommPort = pty.SlavePath();
    QString portName;
    switch (name) {
    case PortName::Empty:
        break;
    case PortName::Missing:
        portName = dir.filePath(QStringLiteral("ttyNone"));
        break;
    case PortName::InUse:
        other.Open();
        portName = pty.SlavePath();
        break;
    case PortName::Free:
        portName = pty.SlavePath();
        break;
    }

    RecordingClient client;
    ModemLink link(client);
    QVERIFY(link.Timer1().isActive()); // counting from creation
    QCOMPARE(link.Timer1().interval(), 10000);
    // Stopped here so that an active timer after OpenLink can only have been started by OpenLink.
    link.Timer1().stop();

    link.OpenLink(portName);
    // The opening line comes first whatever the outcome, even for an empty name; only the second
    // entry tells success from failure.
    const QStringList expected{kOpening, opens ? Opened(portName) : kCannotOpen};
    QCOMPARE(client.log, expected);
    QCOMPARE(link.Comm321()->Connected(), opens);
    // A successful open restarts the watchdog; a failed one leaves it as it was.
    QCOMPARE(link.Timer1().isActive(), opens);
    if (!opens)
        return;

    // Open already: nothing logged, only the watchdog restarted.
    link.Timer1().stop();
    link.OpenLink(portName);
    QCOMPARE(client.log, expected);
    QVERIFY(link.Timer1().isActive());
}

void TstModemLink::missingPortObject() {
    RecordingClient client;
    ModemLink link(client);
    // Comm321() has to report null afterwards, so the link must notice the destruction of an
    // object it did not delete itself.
    delete link.Comm321();
    QCOMPARE(link.Comm321(), nullptr);

    link.OpenLink(QStringLiteral("COM1"));
    QCOMPARE(client.log, QStringList{QStringLiteral("Необходим перезапуск программы!")});
    const std::uint8_t frame[7] = {0x5C, 0x59, 0x54, 0x57, 0x01, 0x10, 0x8E};
    QVERIFY(!link.WritePort(frame, 7));

    Push(link, 0x10);
    client.log.clear();
    // The queue is emptied even without a port object, and the closing messages are left out
    // because there is nothing to close.
    link.CloseLink();
    QCOMPARE(client.log, QStringList{kCleared});
}

// The two conditions are independent: an open port adds the closing pair, queued commands add the
// clearing message, and the pair comes first when both hold.
void TstModemLink::closeLink_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("queued");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("closed, empty queue") << false << false << QStringList{};
    QTest::newRow("closed, commands queued") << false << true << QStringList{kCleared};
    QTest::newRow("open, empty queue") << true << false << QStringList{kClosing, kClosed};
    QTest::newRow("open, commands queued") << true << true << QStringList{kClosing, kClosed, kCleared};
}

void TstModemLink::closeLink() {
    QFETCH(bool, open);
    QFETCH(bool, queued);
    QFETCH(QStringList, expected);
    PtyModem pty;
    QVERIFY(pty.IsValid());
    RecordingClient client;
    ModemLink link(client);
    if (open) {
        link.OpenLink(pty.SlavePath());
        QVERIFY(link.Comm321()->Connected());
    }
    if (queued) {
        Push(link, 0x10);
        // The count-and-character constructor gives a payload of one zero byte; a plain string
        // literal holding only a zero would give an empty one.
        Push(link, 0x11, QByteArray(1, '\0'));
    }
    // Drops what OpenLink logged, so that the expected lists hold only the messages of CloseLink.
    client.log.clear();

    link.CloseLink();
    QCOMPARE(client.log, expected);
    QVERIFY(!link.Comm321()->Connected());
    QVERIFY(link.queue().empty());
    QCOMPARE(client.barPosition, 0);
    // CloseLink leaves the watchdog alone.
    QVERIFY(link.Timer1().isActive());
}

// A queued command is not sent by itself: a poll from the modem makes the link write the head of
// the queue. The command stays there until its reply arrives, and the reply that empties the queue
// ends the job.
void TstModemLink::jobCarriedOutByPolls() {
    PtyModem pty;
    QVERIFY(pty.IsValid());
    RecordingClient client;
    ModemLink link(client);
    link.OpenLink(pty.SlavePath());
    QVERIFY(link.Comm321()->Connected());
    Push(link, 0x11, QByteArray::fromHex("03")); // GetFileInfo for file 3
    // The byte after the four leading ones is the length, 02: the type 11 and one payload byte,
    // the same count that Push() hands over.
    const QByteArray command = QByteArray::fromHex("5C59545702110389");
    QCOMPARE(command, Frame(0x11, QByteArray::fromHex("03")));

    // Each poll is answered with the head command, byte for byte; the first one also brings the link up.
    QVERIFY(pty.Send(kPoll));
    // Drain() keeps what it has gathered, so the wait after the second poll expects both frames
    // together. Take() then hands them over and starts afresh, which the last part of the test
    // relies on.
    QTRY_COMPARE(pty.Drain().size(), command.size());
    QVERIFY(pty.Send(kPoll));
    QTRY_COMPARE(pty.Drain().size(), 2 * command.size());
    QCOMPARE(pty.Take(), command + command);
    QCOMPARE(client.refreshes, 1);
    QCOMPARE(client.log, (QStringList{kOpening, Opened(pty.SlavePath()), kLinkUp}));

    // The matching reply retires the command, which ends the job and closes the link.
    const QByteArray info = QByteArray::fromHex("0301e8034b4f4e46494700");
    QVERIFY(pty.Send(Frame(0x11, info)));
    QTRY_VERIFY(!link.Comm321()->Connected());
    QCOMPARE(client.calls,
             (QStringList{QStringLiteral("ToolButton1Click"),
                          QStringLiteral("OnFileInfoReply:") + QString::fromLatin1(info.toHex())}));
    // Skips the three entries already checked above, leaving what the reply caused.
    QCOMPARE(client.log.mid(3), (QStringList{kDone, kClosing, kClosed}));
    QCOMPARE(client.barPosition, 0);
    QVERIFY(link.Timer1().isActive()); // still counting after a completed job

    // After a reconnection the link is already up: the poll is answered, no second greeting or refresh.
    link.OpenLink(pty.SlavePath());
    QVERIFY(link.Comm321()->Connected());
    // A type not used before in this test, so a leftover of the earlier command could not pass for
    // the answer.
    Push(link, 0x12);
    QVERIFY(pty.Send(kPoll));
    QTRY_COMPARE(pty.Drain(), Frame(0x12));
    QCOMPARE(client.refreshes, 1);
    QCOMPARE(client.log.count(kLinkUp), 1);
}

// The state of the line at the moment the watchdog fires.
enum class Line { Closed, Silent, HungUp };

// The silence message leads in every row. The closing pair follows only if the port was open, and
// the clearing message only if something was queued.
void TstModemLink::watchdog_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<bool>("queued");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("port closed") << Line::Closed << false << QStringList{kSilent};
    QTest::newRow("port closed, commands queued") << Line::Closed << true << QStringList{kSilent, kCleared};
    QTest::newRow("silent modem") << Line::Silent << false << QStringList{kSilent, kClosing, kClosed};
    QTest::newRow("silent modem, commands queued")
        << Line::Silent << true << QStringList{kSilent, kClosing, kClosed, kCleared};
    QTest::newRow("adapter unplugged, commands queued")
        << Line::HungUp << true << QStringList{kSilent, kClosing, kClosed, kCleared};
}

void TstModemLink::watchdog() {
    QFETCH(Line, line);
    QFETCH(bool, queued);
    QFETCH(QStringList, expected);
    PtyModem pty;
    QVERIFY(pty.IsValid());
    RecordingClient client;
    ModemLink link(client);
    // The default 10 seconds would outlast the 5 seconds that QTRY_VERIFY waits by default.
    link.Timer1().setInterval(200);
    link.Timer1().start();
    if (line != Line::Closed) {
        link.OpenLink(pty.SlavePath());
        QVERIFY(link.Comm321()->Connected());
    }
    if (queued)
        Push(link, 0x10);
    if (line == Line::HungUp) {
        QVERIFY(pty.Send(kPoll)); // answered before the adapter goes
        QTRY_COMPARE(pty.Drain(), Frame(0x10));
        // The expected list for this row still has the closing pair, so the link must count the
        // port as open until the watchdog closes it.
        pty.HangUp();
    }
    client.log.clear();

    // The whole log is compared right after this wait, so the watchdog has to report, close and
    // clear in one go, without returning to the event loop in between.
    QTRY_VERIFY(client.log.contains(kSilent));
    QCOMPARE(client.log, expected);
    QVERIFY(!link.Timer1().isActive()); // stays off until the next open or Poll
    QVERIFY(!link.Comm321()->Connected());
    QVERIFY(link.queue().empty());
}

void TstModemLink::pollsKeepWatchdogFromFiring() {
    PtyModem pty;
    QVERIFY(pty.IsValid());
    RecordingClient client;
    ModemLink link(client);
    // Polls come every 100 ms for 2000 ms, over three times this interval, so a watchdog they
    // failed to restart would fire well within the span.
    link.Timer1().setInterval(600);
    link.OpenLink(pty.SlavePath());
    QVERIFY(link.Comm321()->Connected());
    Push(link, 0x10); // never answered, so the link stays open as long as the polls come

    QTimer modem;
    QObject::connect(&modem, &QTimer::timeout, [&pty] { pty.Send(kPoll); });
    modem.start(100);
    QTimer span;
    span.setSingleShot(true);
    QSignalSpy spanDone(&span, &QTimer::timeout);
    span.start(2000);
    // The wait runs the event loop, which the polls, the port and the watchdog all need; 10
    // seconds is only the upper limit.
    QVERIFY(spanDone.wait(10000));
    modem.stop();

    QVERIFY(!client.log.contains(kSilent));
    QVERIFY(link.Comm321()->Connected());
    // Every poll got the same frame.
    const QByteArray command = Frame(0x10);
    const QByteArray sent = pty.Take();
    // About twenty polls fit in the span; asking for five answers leaves room for a slow machine.
    QVERIFY(sent.size() >= 5 * command.size());
    // The division rounds down, so a broken frame at the end fails too: 36 bytes of a 7-byte frame
    // would be compared with 35.
    QCOMPARE(sent, command.repeated(sent.size() / command.size()));

    // Once the polls stop, the watchdog fires exactly once.
    client.log.clear();
    QTRY_VERIFY(!link.Timer1().isActive());
    QCOMPARE(client.log, (QStringList{kSilent, kClosing, kClosed, kCleared}));
}

QTEST_GUILESS_MAIN(TstModemLink)
#include "tst_modem_link.moc"
