// Several --port options: every port runs the same command at once on its own link engine, with one result
// per port and the worst exit code.
#include "cli_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString FlashStarts = QStringLiteral("Идет прошивка основной программы...");
const QString JobDone = QStringLiteral("Операция успешно завершена.");

// Where, in the verbose log, each port's firmware job was queued and where it ended.
struct FlashSpan {
    qsizetype queued = -1;
    qsizetype ended = -1;
};

FlashSpan SpanOf(const QStringList& log, const QString& port) {
    FlashSpan span;
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (span.queued < 0 && log[i] == port + ": " + FlashStarts)
            span.queued = i;
        else if (span.queued >= 0 && log[i] == port + ": " + JobDone)
            return {span.queued, i};
    }
    return span;
}

} // namespace

class TstCliParallel : public QObject {
    Q_OBJECT
private slots:
    // A 64 KiB image to three modems: all three get it, and every firmware job was under way before the
    // first of them ended, so none waited for another.
    void threeModemsFlashAtOnce() {
        QTemporaryDir dir;
        QByteArray image(65535, '\0');
        QRandomGenerator rng(11);
        for (char& c : image)
            c = char(rng.bounded(256));
        const QString path = WriteFile(dir.filePath("main.mts"), image);
        std::vector<std::unique_ptr<SimProcess>> sims;
        QStringList args{"--verbose", "--json"};
        for (int i = 0; i < 3; ++i) {
            // The modem's own short poll period: a first poll lost while the port is being set up then delays
            // that port's start by 20 ms, not by the half second of SimArgs() (longer than a whole flash
            // here). Writing and comparing blocks, and reading the store, may be repeated harmlessly.
            sims.push_back(std::make_unique<SimProcess>());
            QVERIFY2(sims.back()->start(), qPrintable(sims.back()->error()));
            args << "--port" << sims.back()->slavePath();
        }
        Cli cli;
        const CliOutput o = cli.run(args << "flash" << path);
        QVERIFY2(o.exitCode == 0, o.describe().left(2000));

        const QJsonArray entries = o.json().array();
        QCOMPARE(entries.size(), 3);
        const QStringList log = o.errText().split('\n');
        std::vector<FlashSpan> spans;
        for (int i = 0; i < 3; ++i) {
            const QString port = sims[i]->slavePath();
            QCOMPARE(entries[i].toObject()["port"].toString(), port);
            QCOMPARE(entries[i].toObject()["outcome"].toString(), "done");
            QCOMPARE(sims[i]->stop(), 0);
            QVERIFY(SimState::Program(sims[i]->state()).startsWith(image));
            spans.push_back(SpanOf(log, port));
            QVERIFY2(spans.back().queued >= 0 && spans.back().ended > spans.back().queued, qPrintable(port));
        }
        const auto lastQueued = std::max_element(spans.begin(), spans.end(), [](auto a, auto b) {
                                    return a.queued < b.queued;
                                })->queued;
        const auto firstEnded = std::min_element(spans.begin(), spans.end(), [](auto a, auto b) {
                                    return a.ended < b.ended;
                                })->ended;
        QString where;
        for (const FlashSpan& s : spans)
            where += QStringLiteral(" [%1, %2]").arg(s.queued).arg(s.ended);
        QVERIFY2(lastQueued < firstEnded,
                 qPrintable("a firmware job started only after another had ended; log lines" + where));
    }

    // One port that cannot be opened among good ones: the good ones are read all the same, the results keep
    // the order of the options, and the exit code is the worst.
    void worstExitCodeWins() {
        SimProcess a(SimArgs());
        SimProcess b(SimArgs());
        QVERIFY2(a.start(), qPrintable(a.error()));
        QVERIFY2(b.start(), qPrintable(b.error()));
        const QString missing = QStringLiteral("/dev/ostrand-no-such-port");
        Cli cli;
        const CliOutput o =
            cli.run({"--json", "--port", a.slavePath(), "--port", missing, "--port", b.slavePath(), "info"});
        QVERIFY2(o.exitCode == 3, o.describe());
        QVERIFY2(o.errorLines().size() == 2 && o.errorLines()[1].contains("не найден"), o.describe());
        QVERIFY2(o.errText().contains(missing), o.describe());
        const QJsonArray entries = o.json().array();
        QCOMPARE(entries.size(), 3);
        const QStringList ports{a.slavePath(), missing, b.slavePath()};
        const QStringList outcomes{"done", "port-unavailable", "done"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(entries[i].toObject()["port"].toString(), ports[i]);
            QCOMPARE(entries[i].toObject()["outcome"].toString(), outcomes[i]);
        }
        QCOMPARE(entries[0].toObject()["files"].toArray().size(), 4);
        QCOMPARE(entries[2].toObject()["files"].toArray().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TstCliParallel)
#include "tst_cli_parallel.moc"
