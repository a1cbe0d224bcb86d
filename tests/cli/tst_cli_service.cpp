// The service tools of ostrand-cli end to end against the simulated modem: a panel kept, changed, compared
// and restored; firmware compared without writing; automatic backups and their rotation; a workshop run
// over several panels, one of them faulty; traces recorded and replayed; the line's figures.
#include "cli_process.h"
#include "support/run_until.h"
#include "trace/trace_format.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

QStringList FilesIn(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    files.sort();
    return files;
}

// The demo panel's time-zone offset, from its constants bytes.
int TimeZoneOf(const QByteArray& constants) {
    return std::int16_t(std::uint8_t(constants[ConstantsAt::TimeZone]) |
                        std::uint8_t(constants[ConstantsAt::TimeZone + 1]) << 8);
}

} // namespace

class TstCliService : public QObject {
    Q_OBJECT
private slots:
    void usageErrors_data();
    void usageErrors();
    void backupChangeDiffRestore();
    void restoreFollowsThePlansByName();
    void verifyComparesWithoutWriting_data();
    void verifyComparesWithoutWriting();
    void automaticBackups_data();
    void automaticBackups();
    void rotationKeepsTwenty();
    void backupNotWrittenStopsTheJob();
    void workshopRunReportsEachUnit();
    void workshopRetryRedoesACutOffUpload();
    void workshopRetryRunsTheFailedUnitOnly();
    void workshopDryRunWritesNothing();
    void workshopStopsOnCtrlC();
    void traceReplaysToTheSameEnd();
    void lineFigures();
    void verboseTurnsOnDiagnostics();
};

// Mistakes found before any port is opened: exit 2, one line, nothing on stdout.
void TstCliService::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("plan"); // written to %PLAN% when not empty
    QTest::addColumn<QString>("message");
    const QStringList on{"--port", "/dev/ostrand-test-none"};
    QTest::newRow("restore without --yes") << on + QStringList{"restore", "%PLAN%"} << "{}"
                                           << "--yes";
    QTest::newRow("-o with info") << on + QStringList{"info", "-o", "x.json"} << ""
                                  << "-o";
    QTest::newRow("-o with two ports") << on + QStringList{"--port", "/dev/b", "backup", "-o", "x.json"} << ""
                                       << "один --port";
    QTest::newRow("--dry-run with flash") << on + QStringList{"flash", "x.mts", "--dry-run"} << ""
                                          << "--dry-run";
    QTest::newRow("run without a plan") << on + QStringList{"run"} << ""
                                        << "run: не задан файл";
    QTest::newRow("diff of a file that is no profile")
        << on + QStringList{"diff", "%PLAN%"} << R"({"format": "something else"})"
        << "не профиль пульта";
    QTest::newRow("plan with an unknown key")
        << on + QStringList{"run", "%PLAN%"} << R"({"firmwre": "main.mts"})"
        << "неизвестное поле «firmwre»";
    QTest::newRow("plan with too few identifiers")
        << on + QStringList{"--port", "/dev/b", "run", "%PLAN%"} << R"({"constants": {"identifier": ["A"]}})"
        << "идентификаторов 1, а пультов 2";
    QTest::newRow("identifier too long once numbered")
        << on + QStringList{"run", "%PLAN%"} << R"({"constants": {"identifier": "ПУЛЬТ-ПЕРЕКРЁСТОК-{n:04}"}})"
        << "не более 20 символов";
    QTest::newRow("plan value out of range")
        << on + QStringList{"run", "%PLAN%"} << R"({"constants": {"correction": 300}})"
        << "поле «constants.correction» неверно";
}

void TstCliService::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, plan);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString planPath = WriteFile(dir.filePath("plan.json"), plan.toUtf8());
    args.replaceInStrings("%PLAN%", planPath);
    Cli cli;
    const CliOutput o = cli.run(args);
    QVERIFY2(o.exitCode == 2 && o.oneErrorLine() && o.errText().contains(message), o.describe());
    QVERIFY2(o.out.isEmpty(), o.describe());
}

// The copy names exactly what changed since, and restoring it makes the panel equal to it again.
void TstCliService::backupChangeDiffRestore() {
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.json");
    SimProcess sim(SimArgs());
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const QStringList on{"--port", sim.slavePath()};
    Cli cli;
    const CliOutput saved = cli.run(on + QStringList{"--json", "backup", "-o", copy});
    QVERIFY2(saved.exitCode == 0, saved.describe());
    QCOMPARE(saved.json().object()["profile"].toString(), copy);
    const QJsonObject profile = ReadJsonObject(copy);
    QCOMPARE(profile["format"].toString(), "ostrand-panel-profile");
    QCOMPARE(profile["files"].toArray().size(), 4);
    const int correction = profile["constants"].toObject()["correction"].toInt();
    const int offset = profile["constants"].toObject()["tz_offset"].toInt();
    QVERIFY(correction != 5 && offset != 240);

    QCOMPARE(cli.run(on + QStringList{"constants", "set", "tz-offset=240", "correction=5"}).exitCode, 0);
    const CliOutput differs = cli.run(on + QStringList{"--json", "diff", copy});
    QVERIFY2(differs.exitCode == 1 && differs.err.isEmpty(), differs.describe());
    const QJsonObject doc = differs.json().object();
    QCOMPARE(doc["outcome"].toString(), "different");
    QCOMPARE(doc["same"].toBool(), false);
    const QJsonObject diff = doc["diff"].toObject();
    QCOMPARE(diff["constants"].toArray(),
             (QJsonArray{QJsonObject{{"field", "correction"}, {"panel", 5}, {"profile", correction}},
                         QJsonObject{{"field", "tz_offset"}, {"panel", 240}, {"profile", offset}}}));
    QCOMPARE(diff["plans"].toArray(), QJsonArray());
    QCOMPARE(diff["files"].toArray(), QJsonArray());
    const CliOutput text = cli.run(on + QStringList{"diff", copy});
    QVERIFY2(text.exitCode == 1, text.describe());
    QVERIFY(
        text.out.contains(QStringLiteral("смещение часового пояса: в пульте 240 минут, в профиле %1 минут")
                              .arg(offset)
                              .toUtf8()));

    const CliOutput restored = cli.run(on + QStringList{"--json", "restore", "--yes", copy});
    QVERIFY2(restored.exitCode == 0, restored.describe());
    QCOMPARE(restored.json().object()["restored"].toBool(), true);
    const CliOutput same = cli.run(on + QStringList{"--json", "diff", copy});
    QVERIFY2(same.exitCode == 0, same.describe());
    QCOMPARE(same.json().object()["same"].toBool(), true);
    QCOMPARE(sim.stop(), 0);
    QCOMPARE(SimState::Constants(sim.state()), SimState::Constants(DemoState()));
}

// Files move when others go: the plans are pointed at the files of the same names, and a plan whose file
// is gone refuses the restore with nothing written.
void TstCliService::restoreFollowsThePlansByName() {
    QTemporaryDir dir;
    const QString withBothPlans = dir.filePath("both.json");
    const QString withPlan1 = dir.filePath("plan1.json");
    SimProcess sim(SimArgs());
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const QStringList on{"--port", sim.slavePath()};
    Cli cli;
    QCOMPARE(cli.run(on + QStringList{"constants", "set", "plan1=2", "plan2=1"}).exitCode, 0);
    QCOMPARE(cli.run(on + QStringList{"backup", "-o", withBothPlans}).exitCode, 0);
    QCOMPARE(cli.run(on + QStringList{"constants", "set", "plan2=none"}).exitCode, 0);
    QCOMPARE(cli.run(on + QStringList{"backup", "-o", withPlan1}).exitCode, 0);
    const QString plan1File =
        ReadJsonObject(withPlan1)["constants"].toObject()["plan1"].toObject()["name"].toString();
    const QString removed = ReadJsonObject(withPlan1)["files"].toArray()[0].toObject()["name"].toString();
    QVERIFY(!plan1File.isEmpty());

    // File 1 goes: plan 1's file is now the first, and plan 2's file is no more.
    QCOMPARE(cli.run(on + QStringList{"remove", "1"}).exitCode, 0);
    const CliOutput refused = cli.run(on + QStringList{"restore", "--yes", withBothPlans});
    QVERIFY2(refused.exitCode == 1, refused.describe());
    QVERIFY2(
        refused.errText().contains(QStringLiteral("файла «%1» годового плана 2 нет в пульте").arg(removed)),
        refused.describe());

    QCOMPARE(cli.run(on + QStringList{"restore", "--yes", withPlan1}).exitCode, 0);
    const CliOutput left = cli.run(on + QStringList{"--json", "diff", withPlan1});
    QVERIFY2(left.exitCode == 1, left.describe());
    const QJsonObject diff = left.json().object()["diff"].toObject();
    QCOMPARE(diff["constants"].toArray(), QJsonArray());
    QCOMPARE(diff["plans"].toArray(), QJsonArray());
    const QJsonArray files = diff["files"].toArray();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].toObject()["change"].toString(), "missing");
    QCOMPARE(files[0].toObject()["profile"].toObject()["name"].toString(), removed);
    QCOMPARE(sim.stop(), 0);
    const QByteArray constants = SimState::Constants(sim.state());
    QCOMPARE(Text(SimState::Files(sim.state())[0].name), plan1File);
    QCOMPARE(std::uint8_t(constants[ConstantsAt::Plan1]), 0);
    QCOMPARE(std::uint8_t(constants[ConstantsAt::Plan2]), 255);
}

void TstCliService::verifyComparesWithoutWriting_data() {
    QTest::addColumn<int>("changedByte"); // -1: the image as written
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("offset"); // the first differing block
    QTest::newRow("the same image") << -1 << 0 << -1;
    QTest::newRow("one byte differs") << 1000 << 1 << 992;
    QTest::newRow("the last byte differs") << 2999 << 1 << 2976;
}

void TstCliService::verifyComparesWithoutWriting() {
    QFETCH(int, changedByte);
    QFETCH(int, exitCode);
    QFETCH(int, offset);
    QTemporaryDir dir;
    const QString state = dir.filePath("state.json");
    const QByteArray image = RandomBytes(3000, 21);
    QByteArray candidate = image;
    if (changedByte >= 0)
        candidate[changedByte] = char(~candidate[changedByte]);
    const QString path = WriteFile(dir.filePath("candidate.mts"), candidate);
    {
        SimProcess writer(SimArgs({"--state", state}));
        QVERIFY2(writer.start(), qPrintable(writer.error()));
        Cli cli;
        QCOMPARE(cli.run({"--port", writer.slavePath(), "--no-backup", "flash",
                          WriteFile(dir.filePath("main.mts"), image)})
                     .exitCode,
                 0);
    }
    SimProcess sim(SimArgs({"--state", state}));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Cli cli;
    const CliOutput json = cli.run({"--port", sim.slavePath(), "--json", "verify", path});
    const CliOutput text = cli.run({"--port", sim.slavePath(), "verify", path});
    QCOMPARE(sim.stop(), 0);
    QVERIFY2(json.exitCode == exitCode && text.exitCode == exitCode, text.describe());
    const QJsonObject doc = json.json().object();
    QCOMPARE(doc["matches"].toBool(), exitCode == 0);
    QCOMPARE(doc["mismatch_offset"], offset < 0 ? QJsonValue() : QJsonValue(offset));
    if (exitCode == 0)
        QCOMPARE(text.out,
                 QStringLiteral("%1: совпадает (candidate.mts, 3000 байт, SHA-256 %2)\n")
                     .arg(sim.slavePath(),
                          QCryptographicHash::hash(candidate, QCryptographicHash::Sha256).toHex().left(12))
                     .toUtf8());
    else
        QVERIFY2(text.errText().contains(QStringLiteral("по адресу %1").arg(offset)), text.describe());
    const QJsonObject handled = sim.stats()["commands"].toObject();
    QCOMPARE(handled["WriteProgram"].toInt(), 0);
    QVERIFY(handled["VerifyProgram"].toInt() > 0);
    QCOMPARE(SimState::Program(sim.state()).left(image.size()), image);
}

void TstCliService::automaticBackups_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("switchedOff"); // in the settings store
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("jobStarts"); // the log line the job's change starts with; empty: none
    const QStringList flash{"flash", "%IMAGE%"};
    QTest::newRow("flash") << flash << false << true << "Идет прошивка основной программы...";
    QTest::newRow("erase") << QStringList{"erase", "--yes"} << false << true << "Удаление файлов...";
    QTest::newRow("constants set") << QStringList{"constants", "set", "tz-offset=1"} << false << true << "";
    QTest::newRow("info") << QStringList{"info"} << false << false << "";
    QTest::newRow("flash --no-backup") << flash + QStringList{"--no-backup"} << false << false << "";
    QTest::newRow("flash, switched off") << flash << true << false << "";
}

// A job that changes the panel keeps its profile first, as it was before the change.
void TstCliService::automaticBackups() {
    QFETCH(QStringList, args);
    QFETCH(bool, switchedOff);
    QFETCH(bool, backup);
    QFETCH(QString, jobStarts);
    QTemporaryDir dir;
    args.replaceInStrings("%IMAGE%", WriteFile(dir.filePath("main.mts"), RandomBytes(1000, 4)));
    SimProcess sim(SimArgs());
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Cli cli;
    if (switchedOff) {
        QDir().mkpath(QFileInfo(cli.settingsFile()).path());
        QVERIFY(!WriteFile(cli.settingsFile(), "[General]\nAutomaticBackups=false\n").isEmpty());
    }
    const CliOutput o = cli.run(QStringList{"--port", sim.slavePath(), "-v", "--json"} + args);
    QVERIFY2(o.exitCode == 0, o.describe());
    const QStringList backups = FilesIn(cli.backupRoot());
    QCOMPARE(backups.size(), backup ? 1 : 0);
    QCOMPARE(o.json().object()["backups"].toArray(), QJsonArray::fromStringList(backups));
    if (!backup)
        return;
    const QStringList log = o.errText().split('\n');
    const qsizetype written = log.indexOf("Резервная копия пульта записана: " + backups.first());
    QVERIFY2(written > 0, o.describe());
    if (!jobStarts.isEmpty())
        QVERIFY2(written < log.indexOf(jobStarts), o.describe());
    // The panel as it was before the job: the demo's files and time zone.
    const QJsonObject profile = ReadJsonObject(backups.first());
    QCOMPARE(profile["identifier"].toString(), "ПУЛЬТ-7");
    QCOMPARE(profile["files"].toArray().size(), 4);
    QCOMPARE(profile["constants"].toObject()["tz_offset"].toInt(),
             TimeZoneOf(SimState::Constants(DemoState())));
    QVERIFY(backups.first().startsWith(cli.backupRoot() + "/ПУЛЬТ-7/"));
}

// Twenty older backups of the panel, named by times ahead of the PC's clock: the new one stays, the
// oldest goes.
void TstCliService::rotationKeepsTwenty() {
    SimProcess sim(SimArgs());
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Cli cli;
    const QString folder = cli.backupRoot() + "/ПУЛЬТ-7";
    QVERIFY(QDir().mkpath(folder));
    QStringList old;
    for (int n = 1; n <= 20; ++n)
        old << WriteFile(
            folder + QStringLiteral("/%1-20990101T120000.000Z.json").arg(n, 6, 10, QLatin1Char('0')), "{}");
    const CliOutput o = cli.run({"--port", sim.slavePath(), "--json", "constants", "set", "correction=1"});
    QVERIFY2(o.exitCode == 0, o.describe());
    const QStringList now = FilesIn(folder);
    QCOMPARE(now.size(), 20);
    QCOMPARE(now.mid(0, 19), old.mid(1));
    QCOMPARE(now.last(), o.json().object()["backups"].toArray()[0].toString());
    QCOMPARE(QFileInfo(now.last()).fileName().left(7), QStringLiteral("000021-"));
}

// A backup that cannot be written: the job is refused in the user's words and nothing reaches the panel.
void TstCliService::backupNotWrittenStopsTheJob() {
    QTemporaryDir dir;
    const QString image = WriteFile(dir.filePath("main.mts"), RandomBytes(640, 5));
    SimProcess sim(SimArgs());
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Cli cli;
    // A file where the backups' folder should be made.
    QVERIFY(QDir().mkpath(QFileInfo(QFileInfo(cli.backupRoot()).path()).path()));
    QVERIFY(!WriteFile(QFileInfo(cli.backupRoot()).path(), "not a folder").isEmpty());
    const CliOutput o = cli.run({"--port", sim.slavePath(), "flash", image});
    QCOMPARE(sim.stop(), 0);
    // The register in the same folder cannot be written either: its one line, then the refusal.
    QVERIFY2(o.exitCode == 1 && o.errorLines().size() == 2, o.describe());
    QVERIFY2(o.errorLines()[0].startsWith("ostrand-cli: Реестр пультов не записан"), o.describe());
    QVERIFY2(o.errText().contains(QStringLiteral("Резервная копия пульта не записана (%1/ПУЛЬТ-7: папку не "
                                                 "удаётся создать.): пульт не изменён!")
                                      .arg(cli.backupRoot())),
             o.describe());
    QCOMPARE(sim.stats()["commands"].toObject()["WriteProgram"].toInt(), 0);
}

// Three panels: one done, one whose panel refuses the firmware (not tried again), one whose line goes
// down (tried once more). A second run on the good panel finds nothing left to do.
void TstCliService::workshopRunReportsEachUnit() {
    QTemporaryDir dir;
    const QByteArray image = RandomBytes(3000, 8);
    WriteFile(dir.filePath("main.mts"), image);
    WriteFile(dir.filePath("ZIMA.YP1"), RandomBytes(200, 9));
    WriteFile(dir.filePath("LETO.YP1"), RandomBytes(151, 10));
    const QString plan = WriteFile(dir.filePath("plan.json"), R"({
        "firmware": "main.mts", "verify_first": true, "files": ["ZIMA.YP1", "LETO.YP1"],
        "constants": {"identifier": "ПУЛЬТ-{n:03}", "tz_offset": 240, "plan1": "ZIMA.YP1", "plan2": null}
    })");
    SimProcess good(SimArgs());
    SimProcess refusing(SimArgs({"--verify-fail", "32"}));
    SimProcess lost(SimArgs({"--hangup-after", "40"}));
    for (SimProcess* sim : {&good, &refusing, &lost})
        QVERIFY2(sim->start(), qPrintable(sim->error()));
    const QStringList ports{good.slavePath(), refusing.slavePath(), lost.slavePath()};
    Cli cli;
    const CliOutput o = cli.run({"--json", "-p", ports[0], "-p", ports[1], "-p", ports[2], "run", plan});
    QVERIFY2(o.exitCode == 3 || o.exitCode == 4, o.describe());

    QMap<QString, QJsonObject> reports;
    QMap<QString, QStringList> steps;
    QJsonObject summary;
    for (const QJsonObject& line : JsonLines(o.out)) {
        if (line.contains("summary")) {
            summary = line;
            continue;
        }
        QVERIFY2(ports.contains(line["port"].toString()), o.describe());
        if (line.contains("outcome")) {
            reports[line["port"].toString()] = line;
            continue;
        }
        QVERIFY2(line["step"].isString() && line["done"].isDouble() && line["total"].isDouble(),
                 o.describe());
        steps[line["port"].toString()] << line["step"].toString();
    }
    QCOMPARE(reports.size(), 3);
    QCOMPARE(summary["summary"].toString(), "готово 1 из 3");
    QCOMPARE(summary["failed"].toArray(), QJsonArray({ports[1], ports[2]}));
    QCOMPARE(summary["retry_arguments"].toArray(),
             QJsonArray({OSTRAND_CLI, "--json", "-p", ports[1], "-p", ports[2], "run", plan}));

    const QJsonObject done = reports[ports[0]];
    QCOMPARE(done["outcome"].toString(), "done");
    QCOMPARE(done["identifier"].toString(), "ПУЛЬТ-001");
    QCOMPARE(done["attempts"].toInt(), 1);
    QCOMPARE(done["steps"].toObject()["firmware"].toString(), "written");
    QCOMPARE(done["steps"].toObject()["constants"].toString(), "written");
    QCOMPARE(done["uploaded"].toArray().size(), 2);
    QCOMPARE(done["check"].toObject()["same"].toBool(), true);
    QVERIFY(QFile::exists(done["backup"].toString()));
    for (const char* step : {"read", "backup", "verify", "firmware", "files", "constants", "check"})
        QVERIFY2(steps[ports[0]].contains(step), step);

    const QJsonObject refused = reports[ports[1]];
    QCOMPARE(refused["outcome"].toString(), "verify-failed");
    QCOMPARE(refused["attempts"].toInt(), 1);
    QCOMPARE(refused["uploaded"].toArray(), QJsonArray());
    QCOMPARE(refused["steps"].toObject()["constants"].toString(), "not-run");
    QVERIFY(!steps[ports[1]].contains("retry"));

    const QJsonObject failed = reports[ports[2]];
    QVERIFY2(QStringList({"port-unavailable", "modem-silent"}).contains(failed["outcome"].toString()),
             o.describe());
    QCOMPARE(failed["attempts"].toInt(), 2);
    QVERIFY(steps[ports[2]].contains("retry"));

    // The good panel holds what the plan meant.
    const CliOutput again = cli.run({"--json", "-p", ports[0], "run", plan});
    QVERIFY2(again.exitCode == 0, again.describe());
    const QJsonObject second = UnitReports(again.out).last();
    QCOMPARE(second["steps"].toObject()["firmware"].toString(), "matched");
    QCOMPARE(second["steps"].toObject()["constants"].toString(), "unchanged");
    QCOMPARE(second["uploaded"].toArray(), QJsonArray());
    QCOMPARE(good.stop(), 0);
    const QJsonObject state = good.state();
    const QList<SimState::File> files = SimState::Files(state);
    QCOMPARE(files.size(), 6);
    QCOMPARE(SimState::Program(state).left(image.size()), image);
    const QByteArray constants = SimState::Constants(state);
    QCOMPARE(Text(constants.mid(1, std::uint8_t(constants[0]))), "ПУЛЬТ-001");
    QCOMPARE(TimeZoneOf(constants), 240);
    QCOMPARE(std::uint8_t(constants[ConstantsAt::Plan1]), 4);
    QCOMPARE(std::uint8_t(constants[ConstantsAt::Plan2]), 255);
    QVERIFY(Text(files[4].name).trimmed().endsWith("/ZIMA.YP1"));
}

// The line dies in the middle of an upload and the unit is tried again: the file the cut-off upload left
// (its header whole, its data not) is removed and written again, not taken as stored. The modem behind the
// port's name is replaced while the first attempt waits out the watchdog; the second one holds such a file.
void TstCliService::workshopRetryRedoesACutOffUpload() {
    QTemporaryDir dir;
    const QByteArray data = RandomBytes(200, 31);
    const QString zima = WriteFile(dir.filePath("ZIMA.YP1"), data);
    const QString plan = WriteFile(dir.filePath("plan.json"), R"({"files": ["ZIMA.YP1"]})");
    const QByteArray whole = StoredFile(2, zima, data);
    // The first data block arrived, the rest of the file is as AddFile left it.
    const QByteArray cutOff =
        whole.left(whole.size() - data.size() + 32) + QByteArray(data.size() - 32, '\xFF');
    QJsonObject state = DemoState();
    QJsonArray files = state["files"].toArray();
    files.append(QJsonObject{{"bytes", QString::fromLatin1(cutOff.toBase64())}});
    state["files"] = files;
    const QString secondState = WriteFile(dir.filePath("second.json"), QJsonDocument(state).toJson());

    // The refresh (7 commands), the count, the free space, AddFile, its count and one data block, when the
    // line asks nothing twice.
    constexpr int FirstModemCommands = 12;
    SimProcess first(SimArgs({"--silent-after", QString::number(FirstModemCommands), "--trace"}));
    SimProcess second(SimArgs({"--state", secondState}));
    QVERIFY2(first.start() && second.start(), "no modem");
    const QString link = dir.filePath("modem");
    QVERIFY(QFile::link(first.slavePath(), link));
    Cli cli;
    // The unit holds its port between its jobs. Once the first modem has fallen silent, the job on it holds
    // the port until the watchdog ends it and closes it, and only the second attempt opens the new link. (On
    // a loaded machine a command asked twice may spend the first modem's budget before AddFile; the second
    // attempt meets the same cut-off file on the second modem all the same.)
    const CliOutput o = RunAndMoveLink(cli, {"--json", "-p", link, "run", plan}, first, FirstModemCommands,
                                       link, second.slavePath(), 30000);
    QVERIFY2(o.exitCode == 0, o.describe());
    const QJsonObject report = UnitReports(o.out).last();
    const QString stored = Text(ToWin1251(zima).size() % 2 ? ToWin1251(zima) : ToWin1251(zima) + ' ');
    QCOMPARE(report["attempts"].toInt(), 2);
    QCOMPARE(report["removed"].toArray(), QJsonArray{stored});
    QCOMPARE(report["uploaded"].toArray(), QJsonArray{stored});
    QCOMPARE(report["check"].toObject()["same"].toBool(), true);
    QCOMPARE(second.stop(), 0);
    const QList<SimState::File> after = SimState::Files(second.state());
    QCOMPARE(after.size(), 5);
    QCOMPARE(after[4].bytes, whole);
}

// A bench of three where one panel refuses the firmware: the summary names its port and the command that
// retries it; the retry, with a good panel behind that port, numbers it from the plan and the register
// (not by its place), a dry run on a new panel never offers a name a panel already carries, and the whole
// bench again with --skip-done leaves every panel alone.
void TstCliService::workshopRetryRunsTheFailedUnitOnly() {
    QTemporaryDir dir;
    const QByteArray image = RandomBytes(2000, 41);
    WriteFile(dir.filePath("main.mts"), image);
    WriteFile(dir.filePath("ZIMA.YP1"), RandomBytes(120, 42));
    // A name the shell must be told is one word.
    const QString plan = WriteFile(dir.filePath("bench plan.json"), R"({
        "firmware": "main.mts", "verify_first": true, "files": ["ZIMA.YP1"],
        "constants": {"identifier": "ПУЛЬТ-{n:03}", "plan1": "ZIMA.YP1"}
    })");
    SimProcess a(SimArgs({"--trace"}));
    SimProcess refusing(SimArgs({"--verify-fail", "32"}));
    SimProcess c(SimArgs());
    SimProcess b(SimArgs());
    SimProcess fresh(SimArgs());
    for (SimProcess* sim : {&a, &refusing, &c, &b, &fresh})
        QVERIFY2(sim->start(), qPrintable(sim->error()));
    const QString linkB = dir.filePath("bench-b");
    QVERIFY(QFile::link(refusing.slavePath(), linkB));
    const QStringList bench{"-p", a.slavePath(), "-p", linkB, "-p", c.slavePath(), "run", plan};
    Cli cli;

    const CliOutput first = cli.run(bench);
    QVERIFY2(first.exitCode == 1, first.describe());
    const QStringList lines = QString::fromUtf8(first.out).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 3, first.describe());
    const QStringList retry{"-p", linkB, "run", plan};
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({"готово 2 из 3", "не выполнено: " + linkB,
                          QStringLiteral("повторить: %1 -p %2 run '%3'").arg(OSTRAND_CLI, linkB, plan)}));
    QVERIFY2(first.out.contains("(ПУЛЬТ-001): готово") && first.out.contains("(ПУЛЬТ-003): готово"),
             first.describe());

    // A new panel is offered the number the failed unit did not get to write, none a panel carries.
    const CliOutput offered = cli.run({"--json", "-p", fresh.slavePath(), "run", "--dry-run", plan});
    QVERIFY2(offered.exitCode == 0, offered.describe());
    QCOMPARE(UnitReports(offered.out).last()["identifier"].toString(), "ПУЛЬТ-002");

    // The retry, on a good panel behind the failed unit's port.
    QVERIFY(QFile::remove(linkB) && QFile::link(b.slavePath(), linkB));
    const CliOutput again = cli.run(QStringList{"--json"} + retry);
    QVERIFY2(again.exitCode == 0, again.describe());
    const QList<QJsonObject> retried = UnitReports(again.out);
    QCOMPARE(retried.size(), 1);
    QCOMPARE(retried[0]["port"].toString(), linkB);
    QCOMPARE(retried[0]["identifier"].toString(), "ПУЛЬТ-002");
    QCOMPARE(retried[0]["outcome"].toString(), "done");
    const QJsonObject summary = JsonLines(again.out).last();
    QCOMPARE(summary["summary"].toString(), "готово 1 из 1");
    QCOMPARE(summary["retry"], QJsonValue());

    const CliOutput nextOffer = cli.run({"--json", "-p", fresh.slavePath(), "run", "--dry-run", plan});
    QCOMPARE(UnitReports(nextOffer.out).last()["identifier"].toString(), "ПУЛЬТ-004");

    // The whole bench again: the register shows every panel done, and none is touched.
    const auto firmwareCommands = [&a] {
        return a.errorOutput().count("<- host WriteProgram") + a.errorOutput().count("<- host VerifyProgram");
    };
    const qsizetype firmwareBefore = firmwareCommands();
    QVERIFY(firmwareBefore > 0);
    const CliOutput skipped = cli.run(QStringList{"--json", "--skip-done"} + bench);
    QVERIFY2(skipped.exitCode == 0, skipped.describe());
    const QList<QJsonObject> reports = UnitReports(skipped.out);
    QCOMPARE(reports.size(), 3);
    for (const QJsonObject& r : reports) {
        QVERIFY2(r["skipped"].toString().contains("уже готов"), skipped.describe());
        QCOMPARE(r["backup"], QJsonValue());
    }
    QCOMPARE(JsonLines(skipped.out).last()["skipped"].toArray().size(), 3);
    QCOMPARE(JsonLines(skipped.out).last()["summary"].toString(), "готово 3 из 3");
    QCOMPARE(firmwareCommands(), firmwareBefore);
    const QString text = QString::fromUtf8(cli.run(QStringList{"--skip-done"} + bench).out);
    QVERIFY2(
        text.contains(a.slavePath() + " (ПУЛЬТ-001): пропущен: по реестру уже готов: прошивка «main.mts»"),
        qPrintable(text));
}

// A dry run reads, compares and tells: the panel keeps every byte.
void TstCliService::workshopDryRunWritesNothing() {
    QTemporaryDir dir;
    WriteFile(dir.filePath("main.mts"), RandomBytes(640, 12));
    WriteFile(dir.filePath("ZIMA.YP1"), RandomBytes(200, 13));
    const QString plan = WriteFile(dir.filePath("plan.json"), R"({
        "firmware": "main.mts", "files": ["ZIMA.YP1"],
        "constants": {"identifier": ["ПУЛЬТ-A"], "correction": 7}
    })");
    SimProcess sim(SimArgs());
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Cli cli;
    const CliOutput json = cli.run({"--json", "-p", sim.slavePath(), "run", "--dry-run", plan});
    const CliOutput text = cli.run({"-p", sim.slavePath(), "run", "--dry-run", plan});
    // A plan that names a file that is no annual plan is refused as every constants save refuses it.
    const QString intersection =
        WriteFile(dir.filePath("intersection.json"), R"({"constants": {"plan1": 3}})");
    const CliOutput refused = cli.run({"-p", sim.slavePath(), "run", "--dry-run", intersection});
    QVERIFY2(refused.exitCode == 1 && refused.errText().contains("не годовой план"), refused.describe());
    QCOMPARE(sim.stop(), 0);
    QVERIFY2(json.exitCode == 0 && text.exitCode == 0, text.describe());
    const QJsonObject report = UnitReports(json.out).last();
    QCOMPARE(report["dry_run"].toBool(), true);
    QCOMPARE(report["steps"].toObject()["firmware"].toString(), "would-write");
    QCOMPARE(report["steps"].toObject()["constants"].toString(), "would-write");
    QCOMPARE(report["uploaded"].toArray().size(), 1);
    QCOMPARE(report["backup"], QJsonValue());
    QVERIFY(text.out.contains("идентификатор модема: «ПУЛЬТ-7» → «ПУЛЬТ-A»"));
    QVERIFY(text.out.contains("добавить файл"));
    QCOMPARE(FilesIn(cli.backupRoot()), QStringList());
    QCOMPARE(sim.stats()["commands"].toObject()["WriteProgram"].toInt(), 0);
    QCOMPARE(sim.state(), DemoState());
}

// Ctrl+C in the middle of a unit's firmware: the job is cut with its port closed, the unit is not tried
// again, and the program exits as shells expect.
void TstCliService::workshopStopsOnCtrlC() {
    QTemporaryDir dir;
    WriteFile(dir.filePath("main.mts"), RandomBytes(65535, 14));
    const QString plan = WriteFile(dir.filePath("plan.json"), R"({"firmware": "main.mts"})");
    SimProcess sim(SimArgs({"--pace", "1000000", "--trace"}));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Cli cli;
    QProcess* run = cli.start({"--json", "-p", sim.slavePath(), "run", plan});
    QVERIFY(RunUntil([&] { return sim.errorOutput().contains("<- host WriteProgram"); }, Cli::TimeoutMs, 20));
    QVERIFY(::kill(pid_t(run->processId()), SIGINT) == 0);
    const CliOutput o = cli.finish();
    QVERIFY2(o.exitCode == 130, o.describe());
    const QString stopped =
        QStringLiteral("Операция «прошивка» прервана (Ctrl+C): прошивка могла быть записана "
                       "не полностью: повторите прошивку.");
    QVERIFY2(o.errText().contains(stopped), o.describe());
    const QJsonObject report = UnitReports(o.out).last();
    QCOMPARE(report["outcome"].toString(), "interrupted");
    QCOMPARE(report["attempts"].toInt(), 1);
    QCOMPARE(report["steps"].toObject()["firmware"].toString(), "failed");
}

// --trace records the faulty line; the simulated modem plays its side back and the command ends the
// same way. With two ports each gets a file of its own.
void TstCliService::traceReplaysToTheSameEnd() {
    QTemporaryDir dir;
    const QString trace = dir.filePath("line.trace");
    const QStringList command{"--json", "constants", "set", "tz-offset=200"};
    SimProcess faulty({"--seed", "7", "--drop", "0.15", "--corrupt", "0.15", "--noise", "0.1",
                       "--verify-constants-fail", "--poll-ms", "20"});
    QVERIFY2(faulty.start(), qPrintable(faulty.error()));
    Cli cli;
    const CliOutput recorded = cli.run(QStringList{"--port", faulty.slavePath(), "--trace", trace} + command);
    faulty.stop();
    QVERIFY2(recorded.exitCode == 1, recorded.describe());
    QCOMPARE(recorded.json().object()["outcome"].toString(), "verify-failed");
    QString error;
    const auto records = ReadTraceFile(trace, &error);
    QVERIFY2(records, qPrintable(error));
    QVERIFY(std::any_of(records->begin(), records->end(),
                        [](const TraceRecord& r) { return r.kind == TraceRecord::Kind::Damaged; }));

    SimProcess replay({"--replay", trace});
    QVERIFY2(replay.start(), qPrintable(replay.error()));
    const CliOutput replayed = cli.run(QStringList{"--port", replay.slavePath()} + command);
    QCOMPARE(replay.stop(), 0);
    QVERIFY2(replayed.exitCode == recorded.exitCode, replayed.describe());
    QCOMPARE(replayed.json().object()["error"], recorded.json().object()["error"]);
    QCOMPARE(replay.stats().value("host_frames_not_as_traced").toInt(-1), 0);

    SimProcess a(SimArgs());
    SimProcess b(SimArgs());
    QVERIFY2(a.start() && b.start(), "no modem");
    const QString both = dir.filePath("both.trace");
    QCOMPARE(cli.run({"-p", a.slavePath(), "-p", b.slavePath(), "--trace", both, "info"}).exitCode, 0);
    for (const SimProcess* sim : {&a, &b}) {
        const QString path = both + "." + QFileInfo(sim->slavePath()).fileName();
        const auto opened = ReadTraceFile(path, &error);
        QVERIFY2(opened && !opened->isEmpty(), qPrintable(path + ": " + error));
        QCOMPARE(opened->first().kind, TraceRecord::Kind::Open);
        QCOMPARE(opened->first().device, QFileInfo(sim->slavePath()).canonicalFilePath());
    }
}

// Every byte the program sent is one the modem read; the summary line and the JSON say the same.
void TstCliService::lineFigures() {
    SimProcess sim(SimArgs());
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Cli cli;
    const CliOutput o = cli.run({"--port", sim.slavePath(), "-v", "--json", "info"});
    QCOMPARE(sim.stop(), 0);
    QVERIFY2(o.exitCode == 0, o.describe());
    const QJsonObject line = o.json().object()["line"].toObject();
    const qint64 sent = line["bytes_sent"].toInteger();
    const qint64 received = line["bytes_received"].toInteger();
    QCOMPARE(sent, sim.stats()["bytesRead"].toInteger());
    QVERIFY(received > 0 && received <= sim.stats()["bytesWritten"].toInteger());
    QVERIFY(qAbs(line["bound_ms"].toDouble() - double(sent + received) * 0.011) <= 0.051);
    QCOMPARE(line["resends"].toInt(), 0);
    QCOMPARE(line["poor"].toBool(), false);
    QVERIFY(line["speed"].toDouble() > 0);
    QVERIFY2(o.errText().contains(
                 QStringLiteral("Линия: передано %1 байт, принято %2 байт").arg(sent).arg(received)),
             o.describe());
}

// -v is what QT_LOGGING_RULES="ostrand.*.debug=true" would be: the port's own account of a refused open.
void TstCliService::verboseTurnsOnDiagnostics() {
    Cli cli;
    const QStringList args{"--port", "/dev/ostrand-no-such-port", "info"};
    const CliOutput quiet = cli.run(args);
    const CliOutput verbose = cli.run(QStringList{"-v"} + args);
    QVERIFY2(quiet.exitCode == 3 && verbose.exitCode == 3, verbose.describe());
    QVERIFY2(!quiet.errText().contains("ostrand.port: "), quiet.describe());
    QVERIFY2(verbose.errText().contains("ostrand.port: open of"), verbose.describe());
}

QTEST_GUILESS_MAIN(TstCliService)
#include "tst_cli_service.moc"
