// The register fed by ostrand-cli against the simulated modem: a flash shows its image in `panels`, the
// automatic backup before an erase lists its files' contents, and restore --with-files brings the panel
// back byte for byte from what this program uploaded.
#include "cli_process.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

class TstCliRegister : public QObject {
    Q_OBJECT
private slots:
    void flashShowsInPanels();
    void eraseUndoneByRestoreWithFiles();
    void restoreWithoutContentsSaysWhichFiles();
};

void TstCliRegister::flashShowsInPanels() {
    QTemporaryDir dir;
    const QByteArray image = RandomBytes(3000, 11);
    const QString path = WriteFile(dir.filePath("main-11.mts"), image);
    SimProcess sim(SimArgs());
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Cli cli;
    const CliOutput flashed = cli.run({"--port", sim.slavePath(), "flash", path});
    QVERIFY2(flashed.exitCode == 0, flashed.describe());

    const CliOutput table = cli.run({"panels"});
    QVERIFY2(table.exitCode == 0, table.describe());
    QVERIFY2(table.out.contains("ПУЛЬТ-7") && table.out.contains("main-11.mts"), table.describe());
    const CliOutput json = cli.run({"panels", "--json"});
    const QJsonArray panels = json.json().object()["panels"].toArray();
    QCOMPARE(panels.size(), 1);
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
    QVERIFY2(QJsonDocument(panels[0].toObject()).toJson().contains(sha.toLatin1()), json.describe());
    // The flash's record and the first refresh's reading.
    const CliOutput show = cli.run({"panels", "show", "ПУЛЬТ-7", "--json"});
    const QJsonArray history = show.json().object()["panels"].toArray()[0].toObject()["history"].toArray();
    QVERIFY2(history.size() >= 2, show.describe());
    // The image's contents are kept beside the register.
    QVERIFY(QFile::exists(cli.dataFolder() + "/register/files/" + sha.left(2) + "/" + sha));
    QCOMPARE(sim.stop(), 0);
}

void TstCliRegister::eraseUndoneByRestoreWithFiles() {
    QTemporaryDir dir;
    const QString plan = WriteFile(dir.filePath("ZIMA.YP1"), RandomBytes(700, 21));
    const QString cross = WriteFile(dir.filePath("CROSS.T2S"), RandomBytes(300, 22));
    const QString state = dir.filePath("panel.json");
    // One name for the port across both runs of the modem, as an adapter's by-id link keeps it: the
    // register takes the same state on another port for another panel.
    const QString link = dir.filePath("ttyPANEL");
    const QStringList on{"--port", link};
    Cli cli;
    QJsonObject before;
    {
        // The demo's own files were never uploaded by this program: the panel is made of ours alone.
        SimProcess sim(SimArgs({"--state", state, "--link", link}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QCOMPARE(cli.run(on + QStringList{"erase", "--yes"}).exitCode, 0);
        const CliOutput up = cli.run(on + QStringList{"upload", plan, cross});
        QVERIFY2(up.exitCode == 0, up.describe());
        const CliOutput set = cli.run(on + QStringList{"constants", "set", "plan1=1", "plan2=none"});
        QVERIFY2(set.exitCode == 0, set.describe());
        QCOMPARE(sim.stop(), 0);
        before = sim.state();
    }
    QCOMPARE(SimState::Files(before).size(), 2);

    SimProcess sim(SimArgs({"--state", state, "--link", link}));
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const CliOutput erased = cli.run(on + QStringList{"--json", "erase", "--yes"});
    QVERIFY2(erased.exitCode == 0, erased.describe());
    const QString backup = erased.json().object()["backups"].toArray()[0].toString();
    // Filed under the register's panel, with both files' contents named.
    QVERIFY2(backup.startsWith(cli.backupRoot() + "/ПУЛЬТ-7/"), qPrintable(backup));
    const QJsonArray files = ReadJsonObject(backup)["files"].toArray();
    QCOMPARE(files.size(), 2);
    for (const QJsonValue& f : files)
        QCOMPARE(f.toObject()["sha256"].toString().size(), 64);

    // Without the files the plan's file is missing: refused, nothing written.
    const CliOutput refused = cli.run(on + QStringList{"restore", "--yes", backup});
    QVERIFY2(refused.exitCode != 0 && refused.err.contains("ZIMA.YP1"), refused.describe());
    const CliOutput restored =
        cli.run(on + QStringList{"--json", "restore", "--yes", "--with-files", backup});
    QVERIFY2(restored.exitCode == 0, restored.describe());
    const QJsonObject entry = restored.json().object();
    QCOMPARE(entry["files_restored"].toArray().size(), 2);
    QCOMPARE(entry["files_missing"].toArray().size(), 0);
    QCOMPARE(sim.stop(), 0);

    const QJsonObject after = sim.state();
    QCOMPARE(SimState::Constants(after), SimState::Constants(before));
    QCOMPARE(SimState::FileBytes(after), SimState::FileBytes(before));
    QCOMPARE(SimState::Program(after), SimState::Program(before));
}

// A backup of the demo panel: its files were never uploaded here, so each is named as not put back and
// the constants (whose plans need them) are refused before anything is written.
void TstCliRegister::restoreWithoutContentsSaysWhichFiles() {
    SimProcess sim(SimArgs());
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    const QStringList on{"--port", sim.slavePath()};
    Cli cli;
    const CliOutput erased = cli.run(on + QStringList{"--json", "erase", "--yes"});
    QVERIFY2(erased.exitCode == 0, erased.describe());
    const QString backup = erased.json().object()["backups"].toArray()[0].toString();
    const CliOutput o = cli.run(on + QStringList{"--json", "restore", "--yes", "--with-files", backup});
    QVERIFY2(o.exitCode != 0, o.describe());
    const QJsonArray missing = o.json().object()["files_missing"].toArray();
    QCOMPARE(missing.size(), SimState::Files(DemoState()).size());
    QVERIFY2(o.err.contains("содержимое неизвестно"), o.describe());
    QCOMPARE(sim.stop(), 0);
    QCOMPARE(SimState::Files(sim.state()).size(), 0);
}

QTEST_GUILESS_MAIN(TstCliRegister)
#include "tst_cli_register.moc"
