// What the command line will not write without being told: a correction beyond a byte (refused in the
// window's own line), a time zone no zone has, an empty image or a file not named as one, a second copy of
// a stored file and a file of no known type. Run against the simulated modem: what is refused never
// reaches it.
#include "cli_process.h"

#include "texts/front_texts.h"
#include "texts/link_texts.h"

#include <QCryptographicHash>
#include <QTest>

namespace {

int Handled(const SimProcess& sim, const char* command) {
    return sim.stats().value("commands").toObject().value(QLatin1String(command)).toInt();
}

} // namespace

class TstCliGuards : public QObject {
    Q_OBJECT
private:
    QTemporaryDir files_;

private slots:
    // The window refuses the same value with the same line: one rule for both.
    void correctionBeyondAByte() {
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run({"--port", sim.slavePath(), "constants", "set", "correction=500"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 2, o.describe());
        const QString line =
            Texts::ConstantsNotSaved(Texts::ValueOutOfRange(Texts::FieldCorrection(), 500, -128, 127));
        QCOMPARE(o.errText(), QStringLiteral("ostrand-cli: ") + line + QLatin1Char('\n'));
        QCOMPARE(line,
                 QStringLiteral("Константы не записаны (коррекция точности хода: значение 500 вне диапазона "
                                "-128..127)!"));
        QCOMPARE(Handled(sim, "GetFileCount"), 0); // refused before any port was opened
    }

    void timeZoneNoZoneHas() {
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const QStringList set{"--port", sim.slavePath(), "constants", "set", "tz-offset=20000"};
        const CliOutput refused = cli.run(set);
        const CliOutput forced = cli.run(set + QStringList{"--force"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(refused.exitCode == 2 && refused.oneErrorLine(), refused.describe());
        QVERIFY2(refused.errText().contains(Texts::TimeZoneUnlikely(20000)) &&
                     refused.errText().contains(QStringLiteral("--force")),
                 refused.describe());
        QVERIFY2(forced.exitCode == 0, forced.describe());
        const QByteArray c = SimState::Constants(sim.state());
        QCOMPARE(int(std::int16_t(std::uint8_t(c[ConstantsAt::TimeZone]) |
                                  (std::uint8_t(c[ConstantsAt::TimeZone + 1]) << 8))),
                 20000);
        QCOMPARE(Handled(sim, "WriteConstants"), 1); // the forced one only
    }

    // The image is named in the report by its file name, size and the head of its SHA-256; what is refused
    // sends not one block.
    void images_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty image") << "empty.mts" << 0 << QStringList() << 1 << "пуст - это не прошивка";
        QTest::newRow("empty image, --force")
            << "empty.mts" << 0 << QStringList{"--force"} << 1 << "пуст - это не прошивка";
        QTest::newRow("a .bin") << "fw.bin" << 600 << QStringList() << 2
                                << "не похож на прошивку: имя прошивки оканчивается на .mts; если это все же "
                                   "прошивка: --force";
        QTest::newRow("a .bin, --force") << "fw.bin" << 600 << QStringList{"--force"} << 0 << "";
        QTest::newRow("an image") << "main.mts" << 600 << QStringList() << 0 << "";
    }
    void images() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QByteArray image(size, '\0');
        for (int i = 0; i < size; ++i)
            image[i] = char(i * 7 + 3);
        const QString path = WriteFile(files_.filePath(name), image);
        QVERIFY(!path.isEmpty());
        SimProcess sim(SimArgs({"--empty"}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o =
            cli.run(QStringList{"--port", sim.slavePath(), "--no-backup", "flash", path} + options);
        const CliOutput json =
            exitCode == 0
                ? cli.run(QStringList{"--port", sim.slavePath(), "--json", "verify", path} + options)
                : CliOutput{};
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == exitCode, o.describe());
        if (exitCode != 0) {
            QVERIFY2(o.oneErrorLine() && o.errText().contains(message), o.describe());
            QVERIFY(sim.stats().contains("polls")); // the modem's own figures of this run
            QCOMPARE(Handled(sim, "WriteProgram"), 0);
            return;
        }
        const QString sha =
            QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
        QCOMPARE(QString::fromUtf8(o.out),
                 QStringLiteral("%1: прошивка записана и проверена (%2, 600 байт, SHA-256 %3)\n")
                     .arg(sim.slavePath(), name, sha.left(12)));
        QCOMPARE(SimState::Program(sim.state()).left(size), image);
        QVERIFY2(json.exitCode == 0, json.describe());
        QCOMPARE(json.json().object()["sha256"].toString(), sha);
        QCOMPARE(json.json().object()["matches"].toBool(), true);
    }

    // A file the panel holds already would be a second entry of the same file; a file of no known type
    // would be stored as "Неизвестный тип 0h". Either is uploaded only with --force.
    void uploads() {
        const QString plan = WriteFile(files_.filePath("ZIMA.YP1"), QByteArray(100, '\x02'));
        const QString notes = WriteFile(files_.filePath("notes.txt"), "notes");
        SimProcess sim(SimArgs({"--empty"}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const QStringList on{"--port", sim.slavePath(), "upload"};
        const CliOutput first = cli.run(on + QStringList{plan});
        const CliOutput twice = cli.run(on + QStringList{plan});
        const CliOutput unknown = cli.run(on + QStringList{notes});
        const CliOutput forced = cli.run(on + QStringList{plan, notes, "--force"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(first.exitCode == 0, first.describe());
        QVERIFY2(twice.exitCode == 2 && twice.oneErrorLine(), twice.describe());
        QVERIFY2(twice.errText().contains(QStringLiteral("уже есть в пульте (№1: то же имя, тип и размер); "
                                                         "добавить все равно: --force")),
                 twice.describe());
        QVERIFY2(unknown.exitCode == 2 && unknown.errText().contains(QStringLiteral("Неизвестный тип 0h")),
                 unknown.describe());
        QVERIFY2(forced.exitCode == 0, forced.describe());
        const QList<SimState::File> stored = SimState::Files(sim.state());
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[0].bytes, stored[1].bytes);
        QCOMPARE(stored[2].type, 0);
        QCOMPARE(Handled(sim, "AddFile"), 3);
    }
};

QTEST_GUILESS_MAIN(TstCliGuards)
#include "tst_cli_guards.moc"
