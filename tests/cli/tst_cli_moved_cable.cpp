// The cable moved from panel A to panel B behind one port, end to end through the real command line and
// the simulated modem: a change made for A is refused on B with one line naming both and nothing written
// to either panel, a command holds its port from its first job to its last, and a workshop unit reports
// only the steps its panel confirmed.
#include "cli_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// The demo panels: A on the link at the start, B where the cable moves.
const QString PanelA = QStringLiteral("ПУЛЬТ-7");
const QString PanelB = QStringLiteral("ПУЛЬТ-9");

QJsonObject PanelStats(const SimProcess& sim, const char* panel) {
    return sim.stats()["panels"].toObject()[QLatin1String(panel)].toObject();
}

QString IdentifierIn(const QString& stateFile) {
    QFile f(stateFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray constants = SimState::Constants(QJsonDocument::fromJson(f.readAll()).object());
    return constants.isEmpty() ? QString() : Text(constants.mid(1, std::uint8_t(constants[0])));
}

// The demo panel's memory under another identifier: another panel with the same files.
QJsonObject PanelNamed(const QString& identifier) {
    QJsonObject state = DemoState();
    QByteArray c = SimState::Constants(state);
    const QByteArray id = ToWin1251(identifier);
    c[0] = char(id.size());
    c.replace(1, 20, id.leftJustified(20, '\0'));
    state.insert("constants", QString::fromLatin1(c.toHex()));
    return state;
}

} // namespace

class TstCliMovedCable : public QObject {
    Q_OBJECT

private:
    QTemporaryDir files_;
    QString image_;
    QString zima_;
    // Commands of the refresh every command and unit starts with: the count, each file's row, the free
    // space and the constants.
    int refresh_ = 0;

    // Runs `args` against a modem whose cable moves to B after `moveAfter` commands.
    CliOutput RunMoved(SimProcess& sim, const QStringList& args) {
        Cli cli;
        return cli.run(QStringList{"--port", sim.slavePath()} + args);
    }

private slots:
    void initTestCase() {
        refresh_ = 3 + int(SimState::Files(DemoState()).size());
        QVERIFY(refresh_ > 3);
        image_ = WriteFile(files_.filePath("main.mts"), RandomBytes(640, 21));
        zima_ = WriteFile(files_.filePath("ZIMA.YP1"), RandomBytes(120, 22));
        QVERIFY(!image_.isEmpty() && !zima_.isEmpty());
    }

    // The cable moves right after the command's first reading: every changing command ends as a refusal
    // with the engine's one line naming both panels, and neither panel carries out a change.
    void changeIsRefusedOnAnotherPanel_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("constants set") << QStringList{"constants", "set", "tz-offset=240"};
        QTest::newRow("remove") << QStringList{"remove", "2"};
        QTest::newRow("erase") << QStringList{"erase", "--yes"};
        QTest::newRow("upload") << QStringList{"upload", "%ZIMA%"};
        QTest::newRow("flash") << QStringList{"flash", "%IMAGE%"};
    }
    void changeIsRefusedOnAnotherPanel() {
        QFETCH(QStringList, args);
        args.replaceInStrings("%ZIMA%", zima_).replaceInStrings("%IMAGE%", image_);
        QTemporaryDir dir;
        const QString stateB = dir.filePath("b.json");
        SimProcess sim(SimArgs({"--swap-after", QString::number(refresh_), "--state-b", stateB}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        const CliOutput o = RunMoved(sim, QStringList{"--json"} + args);
        QCOMPARE(sim.stop(), 0);

        const QString line =
            QStringLiteral("к порту подключен другой пульт: «%1», а не «%2»").arg(PanelB, PanelA);
        QVERIFY2(o.exitCode == 1 && o.oneErrorLine(), o.describe());
        QVERIFY2(o.errText().contains(line), o.describe());
        const QJsonObject entry = o.json().object();
        QCOMPARE(entry["outcome"].toString(), "other-panel");
        QVERIFY2(entry["error"].toString().contains(line), o.describe());

        QCOMPARE(sim.stats()["cableMoves"].toInt(), 1);
        QCOMPARE(PanelStats(sim, "A")["changes"].toObject(), QJsonObject());
        QCOMPARE(PanelStats(sim, "B")["changes"].toObject(), QJsonObject());
        QCOMPARE(IdentifierIn(stateB), PanelB);
    }

    // `remove 3 2 1` is four jobs (the reading and three removals) on one open of the port: the modem sees
    // its host attach once, so no other program could have taken the port between two of them.
    void commandHoldsItsPort() {
        SimProcess sim(SimArgs({"--trace"}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        const int before = refresh_ - 3;
        const CliOutput o = RunMoved(sim, {"remove", "3", "2", "1"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 0, o.describe());
        QCOMPARE(SimState::Files(sim.state()).size(), before - 3);
        QCOMPARE(sim.errorOutput().count("host attached"), 1);
    }

    // A workshop unit whose cable moves in the middle of its firmware write, or between the firmware and
    // the files: nothing made for A reaches B, the unit is not tried again on B, and its report lists only
    // what A confirmed.
    void workshopUnitStopsOnAnotherPanel_data() {
        QTest::addColumn<bool>("afterFirmware");
        QTest::newRow("during the firmware write") << false;
        QTest::newRow("between the firmware and the files") << true;
    }
    void workshopUnitStopsOnAnotherPanel() {
        QFETCH(bool, afterFirmware);
        QTemporaryDir dir;
        const QString plan = WriteFile(dir.filePath("plan.json"), R"({
            "firmware": "main.mts", "files": ["ZIMA.YP1"],
            "constants": {"identifier": "ПУЛЬТ-{n:03}", "tz_offset": 240}
        })");
        QFile::copy(image_, dir.filePath("main.mts"));
        QFile::copy(zima_, dir.filePath("ZIMA.YP1"));
        // The flash job's own commands, counted on a panel of its own: its check read, the blocks written and
        // verified, and the refresh behind them.
        int flashJob = 0;
        {
            SimProcess alone(SimArgs());
            QVERIFY2(alone.start(), qPrintable(alone.error()));
            const CliOutput o = RunMoved(alone, {"--no-backup", "flash", image_});
            QCOMPARE(alone.stop(), 0);
            QVERIFY2(o.exitCode == 0, o.describe());
            flashJob = alone.stats()["commandsTotal"].toInt() - refresh_;
            QVERIFY(flashJob >= refresh_ + 40);
        }
        const int moveAfter = refresh_ + (afterFirmware ? flashJob : 12);
        const QString stateB = dir.filePath("b.json");
        SimProcess sim(SimArgs({"--swap-after", QString::number(moveAfter), "--state-b", stateB}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        cli.setWorkingDirectory(dir.path());
        const CliOutput o = cli.run({"--json", "-p", sim.slavePath(), "run", plan});
        QCOMPARE(sim.stop(), 0);

        QVERIFY2(o.exitCode == 1, o.describe());
        const QJsonObject report = UnitReports(o.out).last();
        QCOMPARE(report["outcome"].toString(), "other-panel");
        QCOMPARE(report["attempts"].toInt(), 1);
        QVERIFY2(report["error"].toString().contains(
                     QStringLiteral("к порту подключен другой пульт: «%1», а не «%2»").arg(PanelB, PanelA)),
                 o.describe());
        const QJsonObject steps = report["steps"].toObject();
        QCOMPARE(steps["firmware"].toString(), afterFirmware ? "written" : "failed");
        QCOMPARE(report["uploaded"].toArray(), QJsonArray());
        QCOMPARE(steps["constants"].toString(), "not-run");

        QCOMPARE(PanelStats(sim, "B")["changes"].toObject(), QJsonObject());
        QCOMPARE(PanelStats(sim, "A")["changes"].toObject().keys(), QStringList{"WriteProgram"});
        QCOMPARE(IdentifierIn(stateB), PanelB);
        QCOMPARE(IdentifierIn(sim.statePath()), PanelA);
    }

    // The line goes down in the unit's upload and, while the first attempt waits out the watchdog, the
    // port's name comes to lead to another panel. The retry starts over on that panel: it keeps a backup of
    // it, writes the firmware there too (the first panel's written firmware proves nothing of this one), and
    // reports the steps this panel confirmed.
    void workshopRetryStartsOverOnThePanelItFinds() {
        QTemporaryDir dir;
        const QString plan =
            WriteFile(dir.filePath("plan.json"), R"({"firmware": "main.mts", "files": ["ZIMA.YP1"]})");
        QVERIFY(QFile::copy(image_, dir.filePath("main.mts")) &&
                QFile::copy(zima_, dir.filePath("ZIMA.YP1")));
        const QString otherState = WriteFile(dir.filePath("other.json"),
                                             QJsonDocument(PanelNamed(QStringLiteral("ПУЛЬТ-8"))).toJson());
        // The reading, the flash job (its check read, 20 blocks written and 20 verified, its refresh), then
        // the upload's check read, count and free space: the line goes down before AddFile.
        const int firstCommands = refresh_ + (1 + 40 + refresh_) + 3;
        SimProcess first(SimArgs({"--silent-after", QString::number(firstCommands), "--trace"}));
        SimProcess other(SimArgs({"--state", otherState}));
        QVERIFY2(first.start() && other.start(), "no modem");
        const QString link = dir.filePath("modem");
        QVERIFY(QFile::link(first.slavePath(), link));
        Cli cli;
        cli.setWorkingDirectory(dir.path());
        const CliOutput o = RunAndMoveLink(cli, {"--json", "-p", link, "run", plan}, first, firstCommands,
                                           link, other.slavePath(), 60000);
        QVERIFY2(o.exitCode == 0, o.describe());
        const QJsonObject report = UnitReports(o.out).last();
        QCOMPARE(report["attempts"].toInt(), 2);
        QCOMPARE(report["steps"].toObject()["firmware"].toString(), "written");
        QCOMPARE(report["uploaded"].toArray().size(), 1);
        QCOMPARE(report["check"].toObject()["same"].toBool(), true);
        // A backup of each panel the unit changed, filed under its own identifier.
        const QJsonArray backups = report["backups"].toArray();
        QCOMPARE(backups.size(), 2);
        QVERIFY2(backups[0].toString().contains(QStringLiteral("/ПУЛЬТ-7/")), o.describe());
        QVERIFY2(backups[1].toString().contains(QStringLiteral("/ПУЛЬТ-8/")), o.describe());
        QCOMPARE(report["backup"].toString(), backups[1].toString());

        QCOMPARE(other.stop(), 0);
        QFile image(image_);
        QVERIFY(image.open(QIODevice::ReadOnly));
        QCOMPARE(SimState::Program(other.state()).left(int(image.size())), image.readAll());
        QCOMPARE(SimState::Files(other.state()).size(), refresh_ - 3 + 1);
    }
};

QTEST_GUILESS_MAIN(TstCliMovedCable)
#include "tst_cli_moved_cable.moc"
