// Every command of ostrand-cli end to end against the simulated modem: what it prints, and what the
// modem holds afterwards.
#include "cli_process.h"
#include "filestore/file_type_name.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Runs the command line program as a separate process against a simulated modem and compares two
// views of the result: the JSON or text printed, and the memory the modem reports. A test starts
// its SimProcess first, because the port name passed to the program comes from it, and stops it
// before reading sim.state(). Tests that change the panel take their baseline from DemoState(), a
// second modem started and stopped beforehand, and work out the expected contents from that. Every
// slot creates its own SimProcess and Cli, so neither modem contents nor a stored port carry over.
constexpr int Capacity = 16384; // the simulated store's default size

// Byte position in the modem's constants -> the byte expected there.
using ByteEdits = QMap<int, int>;

// The modem stores a plan as a zero-based file index, while the JSON numbers files from 1: 0
// becomes 1 and 3 becomes 4. The value 255 means no plan and becomes null.
QJsonValue PlanNumber(std::uint8_t index) {
    return index == 255 ? QJsonValue(QJsonValue::Null) : QJsonValue(index + 1);
}

} // namespace

class TstCliCommands : public QObject {
    Q_OBJECT
private slots:
    // The JSON of `info`, field by field, is what the modem holds; the table says the same.
    void infoReportsThePanel() {
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        // Both forms are read from the same running modem, so the table and the JSON can be
        // checked against one state.
        const CliOutput json = cli.run({"--port", sim.slavePath(), "--json", "info"});
        const CliOutput text = cli.run({"--port", sim.slavePath(), "info"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(json.exitCode == 0, json.describe());
        QVERIFY2(text.exitCode == 0, text.describe());
        QVERIFY2(json.err.isEmpty(), json.err);

        const QJsonObject state = sim.state();
        const QList<SimState::File> files = SimState::Files(state);
        QCOMPARE(files.size(), 4);
        const QJsonObject doc = json.json().object();
        QCOMPARE(doc["port"].toString(), sim.slavePath());
        QCOMPARE(doc["outcome"].toString(), "done");
        const QJsonArray listed = doc["files"].toArray();
        // Equal sizes are settled before the loop, which uses one index for both lists.
        QCOMPARE(listed.size(), files.size());
        int used = 0;
        for (int i = 0; i < files.size(); ++i) {
            const QJsonObject f = listed[i].toObject();
            QCOMPARE(f["number"].toInt(), i + 1);
            QCOMPARE(f["name"].toString(), Text(files[i].name));
            QCOMPARE(f["type"].toInt(), files[i].type);
            QCOMPARE(f["type_name"].toString(), FileTypeName(files[i].type));
            QCOMPARE(f["size"].toInt(), files[i].bytes.size());
            // Adds up the stored lengths; the free space expected below is the store's 16384 bytes
            // less this sum, with nothing extra counted per file.
            used += int(files[i].bytes.size());
            QVERIFY(text.out.contains(f["name"].toString().toUtf8()));
        }
        QCOMPARE(doc["free"].toInt(), Capacity - used);
        QVERIFY(text.out.contains(QStringLiteral("Свободно - %1 байт").arg(Capacity - used).toUtf8()));

        const QByteArray c = SimState::Constants(state);
        // The fixed offsets used below are valid only in a block of this full length.
        QCOMPARE(c.size(), 27);
        const QJsonObject k = doc["constants"].toObject();
        // Byte 0 holds the identifier's length and the text starts at byte 1, so a length of 8
        // takes bytes 1 to 8. The cast keeps the length from being read as negative.
        QCOMPARE(k["identifier"].toString(), Text(c.mid(1, std::uint8_t(c[0]))));
        // The correction is a signed byte: 0x80 reads as -128, not 128.
        QCOMPARE(k["correction"].toInt(), std::int8_t(c[ConstantsAt::Correction]));
        // Joins two bytes, low one first, and reads the result as signed. F0 00 gives 240 and 00
        // 80 gives -32768. Without the unsigned casts a low byte of 0x80 or more would extend its
        // sign over the high byte.
        QCOMPARE(k["tz_offset"].toInt(), std::int16_t(std::uint8_t(c[ConstantsAt::TimeZone]) |
                                                      std::uint8_t(c[ConstantsAt::TimeZone + 1]) << 8));
        QCOMPARE(k["daylight"].toInt(), std::uint8_t(c[ConstantsAt::Daylight]));
        QCOMPARE(k["plan1"], PlanNumber(std::uint8_t(c[ConstantsAt::Plan1])));
        QCOMPARE(k["plan2"], PlanNumber(std::uint8_t(c[ConstantsAt::Plan2])));
        // A plan is missing when its index points past the last file: with four files, 0 to 3
        // exist and 4 does not. 255 is excluded because it means that no plan was chosen.
        QCOMPARE(k["plan1_missing"].toBool(), std::uint8_t(c[ConstantsAt::Plan1]) >= files.size() &&
                                                  std::uint8_t(c[ConstantsAt::Plan1]) != 255);
        QVERIFY(text.out.contains(
            QStringLiteral("Идентификатор модема: %1").arg(k["identifier"].toString()).toUtf8()));
    }

    // A name stored with the padding space of an even length reads as typed; JSON keeps it as stored, for
    // scripts that compare it with a profile.
    void infoShowsNamesAsTyped() {
        SimProcess sim(SimArgs({"--empty", "--files", "1"}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput text = cli.run({"--port", sim.slavePath(), "info"});
        const CliOutput json = cli.run({"--port", sim.slavePath(), "--json", "info"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(text.exitCode == 0 && json.exitCode == 0, text.describe());
        // Zero constants: annual plan 1 names the first file.
        QVERIFY2(text.out.contains("Годовой план 1: 1 (ПЛАН 000.YP1)\n"), text.describe());
        // The visible name has 12 characters; the stored one carries a space as its 13th.
        QCOMPARE(json.json()["files"][0]["name"].toString(), QStringLiteral("ПЛАН 000.YP1 "));
    }

    // Without --port the window's stored port is used.
    void storedPortIsUsed() {
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        // The store has to be written before run(), since the program reads it in its own process.
        cli.storePort(sim.slavePath());
        const CliOutput o = cli.run({"--json", "info"});
        QVERIFY2(o.exitCode == 0, o.describe());
        QCOMPARE(o.json().object()["port"].toString(), sim.slavePath());
        // The file list can only have come from the modem, so the stored port was used as well as
        // reported.
        QCOMPARE(o.json().object()["files"].toArray().size(), 4);
    }

    // The probe lists the names that open and leaves out those that do not.
    void portsListsThoseThatOpen() {
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        // The name that cannot open comes first, so the probe must carry on past a failure to
        // reach the real port.
        const QStringList args = {"--port", "/dev/ostrand-no-such-port", "--port", sim.slavePath(), "ports"};
        const CliOutput json = cli.run(QStringList{"--json"} + args);
        const CliOutput text = cli.run(args);
        QVERIFY2(json.exitCode == 0, json.describe());
        QCOMPARE(json.json().object()["ports"].toArray(), QJsonArray{sim.slavePath()});
        QVERIFY2(text.exitCode == 0, text.describe());
        QCOMPARE(text.out, sim.slavePath().toUtf8() + '\n');
    }

    // Both passes go out and the image ends up in program memory.
    void flashWritesTheImage() {
        QTemporaryDir dir;
        // One byte short of 64 KiB, so the length is not a multiple of any even block size.
        const QByteArray image = RandomBytes(65535, 3);
        const QString path = WriteFile(dir.filePath("main.mts"), image);
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run({"--port", sim.slavePath(), "--json", "flash", path});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 0, o.describe());
        const QJsonObject doc = o.json().object();
        QCOMPARE(doc["outcome"].toString(), "done");
        QCOMPARE(doc["flashed"].toBool(), true);
        QCOMPARE(doc["size"].toInt(), image.size());
        // Only the image's own length is compared; what follows it in program memory is not
        // checked.
        QCOMPARE(SimState::Program(sim.state()).left(image.size()), image);
        // At 32 bytes a command, 2047 commands would cover just 65504 of the 65535 bytes, so 2048
        // are needed. The exact count also fails if blocks are verified twice.
        QCOMPARE(sim.stats()["commands"].toObject()["VerifyProgram"].toInt(), 2048);
    }

    // Each file becomes one stored file behind the others, named by its absolute path, in the given order.
    void uploadAddsFilesInOrder() {
        QTemporaryDir dir;
        const QByteArray plan = RandomBytes(366, 5);
        const QByteArray timer = RandomBytes(128, 6);
        const QString planPath = WriteFile(dir.filePath("ГОД 2028.YP1"), plan);
        const QString timerPath = WriteFile(dir.filePath("t.T2S"), timer);
        QVERIFY(!planPath.isEmpty() && !timerPath.isEmpty());
        const QList<SimState::File> before = SimState::Files(DemoState());
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        // A relative path is stored as the absolute path the window's file dialog would give.
        cli.setWorkingDirectory(dir.path());
        const CliOutput o = cli.run({"--port", sim.slavePath(), "--json", "upload", planPath, "t.T2S"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 0, o.describe());

        const QList<SimState::File> after = SimState::Files(sim.state());
        // The demo store holds four files, at indices 0 to 3, so the new ones are expected at 4
        // and 5.
        QCOMPARE(after.size(), before.size() + 2);
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(after[i].bytes, before[i].bytes);
        QCOMPARE(after[4].bytes, StoredFile(2, planPath, plan));
        QCOMPARE(after[5].bytes, StoredFile(1, timerPath, timer));
        const QJsonObject doc = o.json().object();
        // Both entries are absolute, although t.T2S was given as a relative path.
        QCOMPARE(doc["uploaded"].toArray(), (QJsonArray{planPath, timerPath}));
        QCOMPARE(doc["files"].toInt(), 6);
    }

    // Both rows name the same two files, so one set of expectations serves for either order and
    // for the repeated number.
    void removeTakesExactlyThoseFiles_data() {
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("rising") << QStringList{"2", "4"};
        QTest::newRow("falling, one twice") << QStringList{"4", "2", "4"};
    }
    // Removed highest first, so the numbers given are the numbers the table showed before.
    void removeTakesExactlyThoseFiles() {
        QFETCH(QStringList, numbers);
        const QList<SimState::File> before = SimState::Files(DemoState());
        QCOMPARE(before.size(), 4);
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run(QStringList{"--port", sim.slavePath(), "--json", "remove"} + numbers);
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 0, o.describe());

        const QList<SimState::File> after = SimState::Files(sim.state());
        QCOMPARE(after.size(), 2);
        // Files 1 and 3 must survive. Had 2 been removed first, the old file 4 would have become
        // number 3 and the second removal would have missed it.
        QCOMPARE(after[0].bytes, before[0].bytes);
        QCOMPARE(after[1].bytes, before[2].bytes);
        const QJsonArray removed = o.json().object()["removed"].toArray();
        // The repeated 4 counts once, and the report follows the order of removal: 4, then 2.
        QCOMPARE(removed.size(), 2);
        QCOMPARE(removed[0].toObject()["number"].toInt(), 4);
        QCOMPARE(removed[0].toObject()["name"].toString(), Text(before[3].name));
        QCOMPARE(removed[1].toObject()["number"].toInt(), 2);
        QCOMPARE(removed[1].toObject()["name"].toString(), Text(before[1].name));
    }

    // The store is emptied, and the plans with it: they name no file, not numbers beyond the store.
    void eraseEmptiesTheStore() {
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run({"--port", sim.slavePath(), "--json", "erase", "--yes"});
        // Runs while the same modem is still up, so it shows what erase left behind as a later
        // reader would see it.
        const CliOutput info = cli.run({"--port", sim.slavePath(), "--json", "info"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 0, o.describe());
        QVERIFY(SimState::Files(sim.state()).isEmpty());
        const QJsonObject doc = o.json().object();
        QCOMPARE(doc["erased"].toInt(), 4);
        QCOMPARE(doc["files"].toInt(), 0);
        QCOMPARE(doc["free"].toInt(), Capacity);

        QVERIFY2(info.exitCode == 0, info.describe());
        const QJsonObject k = info.json().object()["constants"].toObject();
        QCOMPARE(std::uint8_t(SimState::Constants(sim.state())[ConstantsAt::Plan1]), 255);
        QCOMPARE(k["plan1"], QJsonValue(QJsonValue::Null));
        QCOMPARE(k["plan2"], QJsonValue(QJsonValue::Null));
    }

    void constantsSetChangesOnlyTheKeysGiven_data() {
        QTest::addColumn<QStringList>("assignments");
        // Byte position in the constants -> the byte expected there afterwards.
        QTest::addColumn<ByteEdits>("expected");
        // 240 fits in the low byte, so the high byte must be written as 0; plan2=none is stored as
        // 255.
        QTest::newRow("time zone, no second plan")
            << QStringList{"tz-offset=240", "plan2=none"}
            << ByteEdits{
                   {ConstantsAt::TimeZone, 240}, {ConstantsAt::TimeZone + 1, 0}, {ConstantsAt::Plan2, 255}};
        // Byte 0 is the length of the eight-character identifier. plan1=1 is stored as index 0,
        // and 127 is the highest value a signed byte holds.
        ByteEdits panel{
            {0, 8}, {ConstantsAt::Correction, 127}, {ConstantsAt::Daylight, 0}, {ConstantsAt::Plan1, 0}};
        const QByteArray id = ToWin1251(QStringLiteral("ПУЛЬТ-12"));
        // Covers all 20 identifier bytes, not just the eight in use: bytes 9 to 20 must be zero,
        // so nothing of a longer earlier identifier remains.
        for (int i = 0; i < 20; ++i)
            panel.insert(1 + i, i < id.size() ? std::uint8_t(id[i]) : 0);
        QTest::newRow("identifier, correction, daylight, plan 1")
            << QStringList{"identifier=ПУЛЬТ-12", "correction=127", "daylight=0", "plan1=1"} << panel;
        // As two's complement, -128 is 0x80 and -32768 is 0x8000, stored low byte first as 00 80.
        QTest::newRow("lowest values, forced")
            << QStringList{"correction=-128", "tz-offset=-32768", "--force"}
            << ByteEdits{{ConstantsAt::Correction, 0x80},
                         {ConstantsAt::TimeZone, 0},
                         {ConstantsAt::TimeZone + 1, 0x80}};
    }
    // Written, verified and read back; every byte the assignments do not name keeps what the modem held.
    void constantsSetChangesOnlyTheKeysGiven() {
        QFETCH(QStringList, assignments);
        QFETCH(ByteEdits, expected);
        const QByteArray before = SimState::Constants(DemoState());
        QCOMPARE(before.size(), 27);
        QByteArray constants = before;
        // Lays the expected edits over a copy of the starting bytes, so the comparison below also
        // covers the bytes that must not change.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            constants[it.key()] = char(it.value());
        // If the edits matched what the demo panel already holds, a command that wrote nothing
        // would pass.
        QVERIFY(constants != before);
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o =
            cli.run(QStringList{"--port", sim.slavePath(), "--json", "constants", "set"} + assignments);
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 0, o.describe());
        // Compared as spaced hex, so a failure prints readable bytes.
        QCOMPARE(SimState::Constants(sim.state()).toHex(' '), constants.toHex(' '));
        const QJsonObject doc = o.json().object();
        // Counts only the entries with an equals sign, because the last row's list also carries
        // --force: three entries, two changes.
        QCOMPARE(doc["changed"].toObject().size(), assignments.filter(QStringLiteral("=")).size());
        QCOMPARE(doc["outcome"].toString(), "done");
    }
};

QTEST_GUILESS_MAIN(TstCliCommands)
#include "tst_cli_commands.moc"
