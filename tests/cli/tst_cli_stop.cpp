// Stopping ostrand-cli: Ctrl+C or SIGTERM in the middle of a flash ends the job with its port closed, says
// what the panel may hold, exits as shells expect, and leaves the port for the next run; a modem that does
// not poll is said to be awaited on a terminal.
#include "cli_process.h"
#include "sim/pseudo_terminal.h"
#include "support/run_until.h"

#include <QTest>

#include <csignal>

namespace {

// Reads what the program wrote to the terminal until it holds `text`.
bool WaitForTerminal(PseudoTerminal& terminal, const QString& text, int timeoutMs) {
    return RunUntil([&] { return QString::fromUtf8(terminal.Drain()).contains(text); }, timeoutMs, 20);
}

} // namespace

class TstCliStop : public QObject {
    Q_OBJECT
private slots:
    void stopMidFlash_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+C") << int(SIGINT) << 130 << "(Ctrl+C)";
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143 << "(SIGTERM)";
    }
    void stopMidFlash() {
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString image = WriteFile(dir.filePath("main.mts"), QByteArray(65535, '\x3C'));
        QVERIFY(!image.isEmpty());
        // Paced as the real line is, so the flash takes seconds; the modem's trace shows the first block.
        SimProcess sim(SimArgs({"--pace", "1000000", "--trace"}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        QProcess* flash = cli.start({"--port", sim.slavePath(), "--json", "flash", image});
        QVERIFY(
            RunUntil([&] { return sim.errorOutput().contains("<- host WriteProgram"); }, Cli::TimeoutMs, 20));
        QCOMPARE(flash->state(), QProcess::Running);
        QVERIFY(::kill(pid_t(flash->processId()), signal) == 0);
        const CliOutput o = cli.finish();
        QVERIFY2(o.exitCode == exitCode, o.describe());
        const QString stopped =
            QStringLiteral("Операция «прошивка» прервана %1: прошивка могла быть записана не "
                           "полностью: повторите прошивку.")
                .arg(how);
        QVERIFY2(o.oneErrorLine() && o.errText().contains(stopped), o.describe());
        const QJsonObject doc = o.json().object();
        QCOMPARE(doc["outcome"].toString(), QStringLiteral("interrupted"));
        QCOMPARE(doc["error"].toString(), stopped);
        QCOMPARE(doc["flashed"].toBool(), false);

        // The port was closed with its settings restored: the next run opens it and talks at once.
        const CliOutput next = Cli().run({"--port", sim.slavePath(), "--json", "info"});
        QVERIFY2(next.exitCode == 0, next.describe());
        QCOMPARE(next.json().object()["files"].toArray().size(), 4);
        QCOMPARE(sim.stop(), 0);
    }

    // On a terminal a modem that does not poll gets a line after two seconds, not a blank screen until the
    // watchdog gives up; --quiet keeps it away. Ctrl+C then ends the wait, with nothing changed.
    void modemThatDoesNotPoll() {
        SimProcess sim(SimArgs({"--silent-after", "0"}));
        SimProcess quietSim(SimArgs({"--silent-after", "0"}));
        QVERIFY2(sim.start() && quietSim.start(), qPrintable(sim.error() + quietSim.error()));
        PseudoTerminal terminal;
        PseudoTerminal quietTerminal;
        QVERIFY(terminal.IsValid() && quietTerminal.IsValid());
        Cli quietCli;
        Cli cli;
        quietCli.process().setStandardErrorFile(quietTerminal.SlavePath());
        cli.process().setStandardErrorFile(terminal.SlavePath());
        QProcess* quiet = quietCli.start({"--port", quietSim.slavePath(), "--quiet", "info"});
        QProcess* loud = cli.start({"--port", sim.slavePath(), "info"});

        const QString waiting = QStringLiteral("%1: ожидание модема").arg(sim.slavePath());
        QVERIFY2(WaitForTerminal(terminal, waiting, 8000), terminal.Drain().constData());
        // The quiet run started first, so its two seconds have passed as well.
        QVERIFY2(!QString::fromUtf8(quietTerminal.Drain()).contains(QStringLiteral("ожидание модема")),
                 quietTerminal.Drain().constData());

        QVERIFY(::kill(pid_t(loud->processId()), SIGINT) == 0);
        QVERIFY(::kill(pid_t(quiet->processId()), SIGINT) == 0);
        QCOMPARE(cli.finish().exitCode, 130);
        QCOMPARE(quietCli.finish().exitCode, 130);
        QVERIFY2(WaitForTerminal(terminal,
                                 QStringLiteral("Операция «обновление» прервана (Ctrl+C): пульт не изменен."),
                                 5000),
                 terminal.Drain().constData());
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(quietSim.stop(), 0);
    }
};

QTEST_GUILESS_MAIN(TstCliStop)
#include "tst_cli_stop.moc"
