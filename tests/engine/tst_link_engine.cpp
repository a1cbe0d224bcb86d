// The engine on its own thread, through a pseudo-terminal playing the modem: start and stop, opening and
// closing the link, a job carried out by polls, the watchdog, and an adapter that goes away.
#include "engine/engine_thread.h"
#include "port/comm32.h"
#include "sim/pseudo_terminal.h"
#include "support/wire.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString kOpening = QStringLiteral("Открытие портa связи:");
const QString kCannotOpen = QStringLiteral("Порт связи не может быть открыт.");
const QString kClosing = QStringLiteral("Закрытие порта связи");
const QString kClosed = QStringLiteral("Порт связи закрыт");
const QString kCleared = QStringLiteral("Очередь команд очищена!");
const QString kSilent = QStringLiteral("Модем не подключен!");
const QString kDone = QStringLiteral("Операция успешно завершена.");
const QString kLinkUp = QStringLiteral("Установлена связь с модемом.");

const QByteArray kPoll = QByteArray::fromHex("5C59545701009E");

QString Opened(const QString& name) {
    return QStringLiteral("Порт связи открыт. (") + name + QLatin1Char(')');
}

// Qt's complaints about objects touched or deleted from the wrong thread.
QStringList& ThreadWarnings() {
    static QStringList warnings;
    return warnings;
}

void CatchThreadWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg &&
        text.contains(QStringLiteral("thread"), Qt::CaseInsensitive))
        ThreadWarnings() << text;
}

// The engine on its thread, and what it reported, gathered on the test's thread.
struct Engine {
    EngineThread thread;
    QStringList log;
    QList<JobEnd> ends;
    int barPosition = -1;

    Engine() {
        EngineReports* r = thread.reports();
        QObject::connect(r, &EngineReports::logLine, &context, [this](const QString& t) { log << t; });
        QObject::connect(r, &EngineReports::jobEnded, &context,
                         [this](const JobResult& r) { ends << r.end; });
        QObject::connect(r, &EngineReports::queuePosition, &context, [this](int p) { barPosition = p; });
    }
    // Runs f on the engine's thread and shows what it reported.
    template <typename F> auto Call(F f) {
        auto done = qScopeGuard([this] { thread.reports()->DeliverPending(); });
        return thread.Call(f);
    }
    bool Open(const QString& name) {
        return Call([name](LinkEngine& e) { return e.session().OpenLink(name); });
    }
    // A refresh on the port: its GetFileCount is queued at once.
    void Refresh(const QString& name) {
        Call([name](LinkEngine& e) { e.session().Submit(JobRequest::Refresh(), name); });
    }
    bool Connected() {
        return Call([](LinkEngine& e) { return e.port() && e.port()->Connected(); });
    }
    bool WatchdogActive() {
        return Call([](LinkEngine& e) { return e.watchdog()->isActive(); });
    }
    void SetWatchdog(int ms) {
        Call([ms](LinkEngine& e) {
            e.watchdog()->setInterval(ms);
            e.watchdog()->start();
        });
    }
    int QueueSize() {
        return Call([](LinkEngine& e) { return e.session().queue().size(); });
    }

    QObject context;
};

} // namespace

class TstLinkEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInstallMessageHandler(CatchThreadWarnings); }

    // The port and the watchdog live on the engine's thread, the watchdog counts from the start with a
    // precise 10-second timer, and ending the engine with the port open closes it there, with no
    // complaint about threads.
    void startAndStop() {
        PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        ThreadWarnings().clear();
        {
            Engine e;
            const auto [portThread, timerThread, engineThread] = e.Call([](LinkEngine& le) {
                return std::tuple{le.port()->thread(), le.watchdog()->thread(), QThread::currentThread()};
            });
            QVERIFY(engineThread != QThread::currentThread());
            QCOMPARE(portThread, engineThread);
            QCOMPARE(timerThread, engineThread);
            QVERIFY(e.WatchdogActive());
            QCOMPARE(e.Call([](LinkEngine& le) { return le.watchdog()->interval(); }), 10000);
            QCOMPARE(e.Call([](LinkEngine& le) { return le.watchdog()->timerType(); }), Qt::PreciseTimer);
            QVERIFY(e.Open(pty.SlavePath()));
        }
        QVERIFY2(ThreadWarnings().isEmpty(), qPrintable(ThreadWarnings().join('\n')));
        // The slave was closed: the port is free for the next opener.
        Engine again;
        QVERIFY(again.Open(pty.SlavePath()));
    }

    void openLink_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("empty name") << "" << false;
        QTest::newRow("missing port") << "missing" << false;
        QTest::newRow("port in use") << "in use" << false;
        QTest::newRow("free port") << "free" << true;
    }
    void openLink() {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        QTemporaryDir dir;
        TComm32 other;
        other.CommPort = pty.SlavePath();
        QString portName;
        if (name == "missing")
            portName = dir.filePath(QStringLiteral("ttyNone"));
        else if (name == "in use") {
            other.Open();
            portName = pty.SlavePath();
        } else if (name == "free")
            portName = pty.SlavePath();

        Engine e;
        e.Call([](LinkEngine& le) { le.watchdog()->stop(); });
        QCOMPARE(e.Open(portName), opens);
        const QStringList expected{kOpening, opens ? Opened(portName) : kCannotOpen};
        QCOMPARE(e.log, expected);
        QCOMPARE(e.Connected(), opens);
        // A successful open raises RTS and restarts the watchdog; a failed one leaves it as it was.
        QCOMPARE(e.Call([](LinkEngine& le) { return le.port()->RtsRequested(); }), opens);
        QCOMPARE(e.WatchdogActive(), opens);
        if (!opens)
            return;

        // Open already: nothing logged, only the watchdog restarted.
        e.Call([](LinkEngine& le) { le.watchdog()->stop(); });
        QVERIFY(e.Open(portName));
        QCOMPARE(e.log, expected);
        QVERIFY(e.WatchdogActive());
    }

    // Without a port object every job ends at once, asking for a restart; nothing waits.
    void missingPortObject() {
        Engine e;
        e.Call([](LinkEngine& le) { delete le.port(); });
        QVERIFY(!e.Open(QStringLiteral("COM1")));
        QCOMPARE(e.log, QStringList{QStringLiteral("Необходим перезапуск программы!")});
        e.log.clear();
        e.Refresh(QStringLiteral("COM1"));
        QCOMPARE(e.log, QStringList{QStringLiteral("Необходим перезапуск программы!")});
        QCOMPARE(e.ends, QList<JobEnd>{JobEnd::PortUnavailable});
        QCOMPARE(e.QueueSize(), 0);
    }

    void closeLink_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("closed, empty queue") << false << false << QStringList{};
        QTest::newRow("open, empty queue") << true << false << QStringList{kClosing, kClosed};
        QTest::newRow("open, commands queued") << true << true << QStringList{kClosing, kClosed, kCleared};
    }
    void closeLink() {
        QFETCH(bool, open);
        QFETCH(bool, queued);
        QFETCH(QStringList, expected);
        PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        Engine e;
        if (open)
            QVERIFY(e.Open(pty.SlavePath()));
        if (queued)
            e.Refresh(pty.SlavePath());
        e.log.clear();
        e.Call([](LinkEngine& le) { le.session().CloseLink(); });
        QCOMPARE(e.log, expected);
        QVERIFY(!e.Connected());
        QCOMPARE(e.QueueSize(), 0);
        QCOMPARE(e.barPosition, 0);
        // CloseLink leaves the watchdog alone.
        QVERIFY(e.WatchdogActive());
    }

    void jobCarriedOutByPolls() {
        PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        Engine e;
        e.Refresh(pty.SlavePath()); // opens the port and queues GetFileCount
        const QByteArray command = QByteArray::fromHex("5C59545701108E");
        QCOMPARE(command, Frame(0x10));

        // The first poll is answered with the head, byte for byte, and brings the link up. A second poll
        // with no reply may have crossed our answer: it gets none; a third says the command or its reply
        // was lost, and the command goes out again.
        for (int poll = 1; poll <= 3; ++poll) {
            QVERIFY(pty.Send(kPoll));
            QTRY_COMPARE(e.Call([](LinkEngine& le) { return le.session().counters().stalePolls; }),
                         poll == 1 ? 0 : 1);
        }
        QTRY_COMPARE(pty.Drain().size(), 2 * command.size());
        QCOMPARE(pty.Take(), command + command);
        QCOMPARE(e.log,
                 (QStringList{kOpening, Opened(pty.SlavePath()), "Запрос текущего состояния...", kLinkUp}));

        // The matching reply retires the command; the rest of the refresh is next.
        QVERIFY(pty.Send(Frame(0x10, QByteArray::fromHex("00"))));
        QTRY_COMPARE(e.QueueSize(), 2);
        e.Call([](LinkEngine& le) { le.session().Interrupt(); });
        QCOMPARE(e.ends, QList<JobEnd>{JobEnd::Interrupted});
        QVERIFY(!e.WatchdogActive()); // the job ended: nothing left to watch

        // After a reconnection the link is already up: the poll is answered, no second greeting. The second
        // copy of the old GetFileCount was never answered and could still be: a GetFreeSpace settles it
        // before the new GetFileCount goes out.
        e.Refresh(pty.SlavePath());
        QVERIFY(pty.Send(kPoll));
        QTRY_COMPARE(pty.Drain(), Frame(0x12));
        pty.Take();
        QVERIFY(pty.Send(Frame(0x12, QByteArray::fromHex("0010")) + kPoll));
        QTRY_COMPARE(pty.Drain(), Frame(0x10));
        QCOMPARE(e.log.count(kLinkUp), 1);
    }

    void watchdog_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("port closed") << "closed" << false << QStringList{kSilent};
        QTest::newRow("silent modem") << "silent" << false << QStringList{kSilent, kClosing, kClosed};
        QTest::newRow("silent modem, a job running")
            << "silent" << true << QStringList{kSilent, kClosing, kClosed, kCleared};
    }
    void watchdog() {
        QFETCH(QString, line);
        QFETCH(bool, queued);
        QFETCH(QStringList, expected);
        PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        Engine e;
        e.SetWatchdog(200);
        if (line != "closed")
            QVERIFY(e.Open(pty.SlavePath()));
        if (queued)
            e.Refresh(pty.SlavePath());
        e.log.clear();

        QTRY_VERIFY(e.log.contains(kSilent));
        QCOMPARE(e.log, expected);
        // Only a job ends; the watchdog's tick with no job ends none.
        QCOMPARE(e.ends, queued ? QList<JobEnd>{JobEnd::ModemSilent} : QList<JobEnd>{});
        QVERIFY(!e.WatchdogActive()); // stays off until the next open or Poll
        QVERIFY(!e.Connected());
        QCOMPARE(e.QueueSize(), 0);
    }

    // An unplugged adapter ends the link at once, with the watchdog's own lines: the watchdog here would
    // take ten minutes.
    void unpluggedAdapterEndsTheLinkAtOnce() {
        PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        Engine e;
        e.SetWatchdog(600000);
        e.Refresh(pty.SlavePath());
        QVERIFY(pty.Send(kPoll)); // answered before the adapter goes
        QTRY_COMPARE(pty.Drain(), Frame(0x10));
        e.log.clear();
        pty.HangUp();
        // A line of the job's beginning may still be crossing to this thread after the clear; the ending
        // is what must come, once.
        const QStringList ending{kSilent, kClosing, kClosed, kCleared};
        QTRY_VERIFY2(e.log.size() >= ending.size() && e.log.mid(e.log.size() - ending.size()) == ending,
                     qPrintable(e.log.join(u'|')));
        QCOMPARE(e.log.count(kSilent), 1);
        QCOMPARE(e.ends, QList<JobEnd>{JobEnd::ModemSilent});
        QVERIFY(!e.WatchdogActive());
    }

    // The modem stops reading for a moment and the port's output queue fills up: that is a failed write,
    // not a lost device. Once the queue drains, the next poll is answered.
    void fullOutputQueueKeepsTheLink() {
        PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        Engine e;
        QVERIFY(e.Open(pty.SlavePath()));
        const int refused = e.Call([](LinkEngine& le) {
            const QByteArray filler = Frame(0x16, QByteArray(200, '\x55'));
            for (int i = 0; i < 100000; ++i)
                if (!le.port()->Write(reinterpret_cast<const std::uint8_t*>(filler.constData()),
                                      std::uint16_t(filler.size())))
                    return i;
            return -1;
        });
        QVERIFY2(refused > 0, "the output queue never filled");
        pty.Take();
        QTRY_VERIFY(pty.Take().isEmpty() && pty.Take().isEmpty());
        e.Refresh(pty.SlavePath());
        QVERIFY(pty.Send(kPoll));
        QTRY_VERIFY(pty.Drain().endsWith(Frame(0x10)));
        QVERIFY(e.Connected());
        QVERIFY(e.ends.isEmpty());
    }

    // A held port stays open after the holder's job, with the watchdog resting, until it is released;
    // the job's reading reaches the front end whole after its rows, and with the job's end.
    void heldPortAndWholeReading() {
        PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        Engine e;
        QList<PanelReading> whole;
        std::optional<JobResult> result;
        QObject::connect(e.thread.reports(), &EngineReports::panelRead, &e.context,
                         [&](const PanelReading& r) { whole << r; });
        QObject::connect(e.thread.reports(), &EngineReports::jobEnded, &e.context,
                         [&](const JobResult& r) { result = r; });
        const QString port = pty.SlavePath();
        QVERIFY(e.Call([port](LinkEngine& le) { return le.session().Hold(port); }));
        e.Refresh(port);
        // The refresh of an empty store: the count, the free space, the constants.
        const QByteArray constants =
            Block(0, QByteArray::fromHex("03") + QByteArray("ABC") + QByteArray(23, '\0'));
        const QList<std::pair<QByteArray, QByteArray>> exchange{
            {Frame(0x10), Frame(0x10, QByteArray::fromHex("00"))},
            {Frame(0x12), Frame(0x12, QByteArray::fromHex("0010"))},
            {Frame(0x05, Block(0, QByteArray(27, '\0'))), Frame(0x05, constants)}};
        for (const auto& [command, reply] : exchange) {
            QVERIFY(pty.Send(kPoll));
            QTRY_VERIFY(pty.Drain().endsWith(command));
            pty.Take();
            QVERIFY(pty.Send(reply));
        }
        QTRY_COMPARE(e.ends, QList<JobEnd>{JobEnd::Done});
        QCOMPARE(whole.size(), 1);
        QCOMPARE(whole.first().files.size(), 0);
        QCOMPARE(whole.first().freeBytes, std::optional(4096));
        QCOMPARE(whole.first().constants->Identifier, QStringLiteral("ABC"));
        QVERIFY(result && result->reading && !result->readingCut);
        QCOMPARE(PanelFingerprint::Of(*result->reading), PanelFingerprint::Of(whole.first()));
        QVERIFY(e.Connected());
        QVERIFY(!e.WatchdogActive());
        QVERIFY(!e.log.contains(kClosing));

        e.Call([](LinkEngine& le) { le.session().Release(); });
        QVERIFY(!e.Connected());
        QVERIFY(!e.WatchdogActive());
        QCOMPARE(e.log.mid(e.log.size() - 2), (QStringList{kClosing, kClosed}));
    }

    void pollsKeepWatchdogFromFiring() {
        PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        Engine e;
        e.SetWatchdog(600);
        e.Refresh(pty.SlavePath()); // never answered, so the link stays open as long as the polls come

        QTimer modem;
        QObject::connect(&modem, &QTimer::timeout, [&pty] { pty.Send(kPoll); });
        modem.start(100);
        QTimer span;
        span.setSingleShot(true);
        QSignalSpy spanDone(&span, &QTimer::timeout);
        span.start(2000);
        QVERIFY(spanDone.wait(10000));
        modem.stop();

        QVERIFY(!e.log.contains(kSilent));
        QVERIFY(e.Connected());
        // Only the head ever went out, and again only after two polls without a reply.
        const QByteArray command = Frame(0x10);
        const QByteArray sent = pty.Take();
        QVERIFY(sent.size() >= 3 * command.size());
        QCOMPARE(sent, command.repeated(sent.size() / command.size()));

        // Once the polls stop, the watchdog fires exactly once.
        e.log.clear();
        QTRY_VERIFY(!e.WatchdogActive());
        QCOMPARE(e.log, (QStringList{kSilent, kClosing, kClosed, kCleared}));
    }
};

QTEST_GUILESS_MAIN(TstLinkEngine)
#include "tst_link_engine.moc"
