// ostrand-cli panels on a register written beside it: the table, JSON, CSV, a panel's history, the time
// filter, damaged record files said once, usage mistakes; and the HTML page in a real headless browser,
// sorted by its own script.
#include "cli_process.h"
#include "register/register_recorder.h"
#include "texts/cli_texts.h"
#include "texts/front_texts.h"
#include "texts/register_texts.h"

#include "../register/register_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

// Fills a register through RegisterRecorder, then runs the command-line tool on it and compares
// its output, exit code and error lines with what was recorded. initTestCase must come first: the
// later tests read the six records it leaves in the data folder of the shared cli_, and their
// expected rows, order and numbers come from there. Only damagedFilesSaidOnce builds a register of
// its own, so its broken files stay out of the shared one. Expected messages mostly come from the
// Texts functions, and output is split into lines with empty ones dropped, so a closing newline
// does not count as a row.
QStringList Lines(const QByteArray& out) {
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TstCliPanels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void tableJsonCsv();
    void showTellsTheHistory();
    void sinceLeavesOutOlderPanels();
    void damagedFilesSaidOnce();
    void pageSortsInABrowser();

private:
    Cli cli_;
    QTemporaryDir cache_; // the test's own index of the same register
};

// P7 flashed, its time zone changed, backed up; two factory panels on a bench; an old panel seen long ago.
void TstCliPanels::initTestCase() {
    // Set before the first run, so that a tool started with this environment keeps its index in
    // the temporary folder and not in the user's cache.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
    RegisterRecorder bench(cli_.dataFolder(), Pc("мастерская, стенд 2"));
    QString error;
    const RecordPort usb0{"/dev/ttyUSB0", "FTDI FT232R USB UART (A10K3Z)", "A10K3Z"};
    QVERIFY2(bench.RecordReading(Panel("P7", At(15, 10)), usb0, &error), qPrintable(error));
    // Free space drops from the fixture's 9000 to 8000 here; the history test looks for exactly
    // this pair.
    PanelProfile flashed = Panel("P7", At(15, 10, 5), 8000);
    JobEvent flash = Job(JobKind::Flash, Panel("P7", At(15, 10, 1)), flashed);
    // The content is passed in as bytes. The name main.mts, the size 11 and the SHA-256 expected
    // later all follow from these two arguments.
    flash.firmware = bench.DescribeImage("/home/u/main.mts", "image bytes", &error);
    // Recorded as a full path under the backup root, but reported as "backups/P7/...", relative to
    // the data folder.
    flash.backupPath = cli_.backupRoot() + "/P7/000001-20261215T100100.000Z.json";
    LineQuality line;
    line.traffic.bytesSent = 50000;
    line.traffic.bytesReceived = 9000;
    line.traffic.commandsSent = 4000;
    line.elapsedMs = 700;
    flash.line = line;
    QVERIFY2(bench.RecordJob(flash, usb0, &error), qPrintable(error));
    // Copied from the flashed profile so that the offset, 180 before and 240 after, is the
    // constant that differs. Its read time, 10:09, becomes the panel's last_seen.
    PanelProfile zone = flashed;
    zone.readAt = At(15, 10, 9);
    zone.constants.TimeZoneOffset = 240;
    QVERIFY2(bench.RecordJob(Job(JobKind::SaveConstants, flashed, zone), usb0, &error), qPrintable(error));
    // Same identifier, but different ports, free space (12001 and 12002) and minutes (09:01 and
    // 09:02). The register must keep them as two panels, and the differing numbers let the sorting
    // test tell them apart.
    for (int n = 1; n <= 2; ++n)
        QVERIFY2(bench.RecordReading(Panel("FACTORY", At(16, 9, n), 12000 + n),
                                     {QStringLiteral("/dev/ttyUSB%1").arg(n), {}, {}}, &error),
                 qPrintable(error));
    // A second PC writes into the same data folder, so the listing has to merge the records of
    // both.
    RegisterRecorder field(cli_.dataFolder(), Pc("field"));
    QVERIFY2(field.RecordReading(Panel("OLD-1", At(1, 8), 500), {"COM3", {}, {}}, &error), qPrintable(error));
}

// Qt Test runs usageErrors once for each row, pairing the two by name. The port in the "a port"
// row need not exist, since the command is refused for its arguments.
void TstCliPanels::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // This is the one row with --json, and so the one for which usageErrors expects something on
    // stdout.
    QTest::newRow("two forms") << QStringList{"panels", "--csv", "--json"} << Texts::PanelsFormsTogether();
    QTest::newRow("show without a panel") << QStringList{"panels", "show"} << Texts::PanelsShowNeedsName();
    QTest::newRow("another word") << QStringList{"panels", "list"} << Texts::PanelsExtraOperand("list");
    QTest::newRow("a port") << QStringList{"panels", "--port", "/dev/ttyUSB0"} << Texts::PanelsTakesNoPort();
    QTest::newRow("--csv elsewhere") << QStringList{"info", "--csv"} << Texts::PanelsOptionOnly("--csv");
    QTest::newRow("not a date") << QStringList{"panels", "--since", "вчера"} << Texts::PanelsBadDate("вчера");
    QTest::newRow("--html without a file")
        << QStringList{"panels", "--html"} << Texts::OptionNeedsValue("--html");
}

void TstCliPanels::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const CliOutput o = cli_.run(args);
    // Exit code 2 marks a usage mistake; a well-formed request for an unknown panel gives 1, as
    // showTellsTheHistory checks.
    QVERIFY2(o.exitCode == 2 && o.oneErrorLine(), o.describe());
    QVERIFY2(o.errText().contains(message), o.describe());
    // With --json the mistake is a document on stdout, as for every command.
    QCOMPARE(o.out.isEmpty(), !args.contains("--json"));
}

void TstCliPanels::tableJsonCsv() {
    CliOutput o = cli_.run({"panels"});
    QVERIFY2(o.exitCode == 0 && o.err.isEmpty(), o.describe());
    const QStringList lines = Lines(o.out);
    QCOMPARE(lines.size(), 5); // the heading and four panels, the last seen first
    QVERIFY2(lines[0].startsWith("Пульт") && lines[0].contains("Прошивка") && lines[0].contains("Копия"),
             o.describe());
    // The factory panel recorded second was seen last, at 09:02, so it comes first, and its key
    // carries the "~" that sets it apart from the other.
    QVERIFY2(lines[1].startsWith("FACTORY ~") && lines[2].startsWith("FACTORY "), o.describe());
    const QString p7 = lines[3];
    for (const QString& cell : {QStringLiteral("P7"), QStringLiteral("мастерская, стенд 2, ttyUSB0 (A10K3Z)"),
                                QStringLiteral("main.mts ("), QStringLiteral("ZIMA.YP1 / LETO.YP1"),
                                QStringLiteral("8000"), QStringLiteral("93 %")})
        QVERIFY2(p7.contains(cell), qPrintable(p7 + " lacks " + cell));
    // OLD-1 has a single reading and no flash job, so nothing in the register tells which firmware
    // it holds.
    QVERIFY2(lines[4].startsWith("OLD-1") && lines[4].contains("неизвестна"), o.describe());

    o = cli_.run({"panels", "--json"});
    QVERIFY2(o.exitCode == 0, o.describe());
    const QJsonArray panels = o.json().object()["panels"].toArray();
    QCOMPARE(panels.size(), 4);
    const QJsonObject j = panels[2].toObject();
    QCOMPARE(j["key"].toString(), QStringLiteral("P7"));
    // The reading, the flash and the time zone change.
    QCOMPARE(j["records"].toInt(), 3);
    QCOMPARE(j["firmware"].toObject()["state"].toString(), QStringLiteral("known"));
    QCOMPARE(
        j["firmware"].toObject()["sha256"].toString(),
        QString::fromLatin1(QCryptographicHash::hash("image bytes", QCryptographicHash::Sha256).toHex()));
    QCOMPARE(j["backup"].toString(), QStringLiteral("backups/P7/000001-20261215T100100.000Z.json"));
    QCOMPARE(j["state"].toObject()["constants"].toObject()["tz_offset"].toInt(), 240);
    QCOMPARE(j["last_seen"].toString(), QStringLiteral("2026-12-15T10:09:00.000Z"));

    o = cli_.run({"panels", "--csv"});
    QVERIFY2(o.exitCode == 0, o.describe());
    // CSV rows end in CR LF, unlike the table's lines. The heading counts as a row, so P7 is at
    // index 3 again.
    const QStringList csv = QString::fromUtf8(o.out).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(csv.size(), 5);
    QVERIFY(csv[0].startsWith("key,identifier,last_seen,pc,port,"));
    // A PC name with a comma is quoted.
    QVERIFY2(csv[3].startsWith("P7,P7,2026-12-15T10:09:00.000Z,\"мастерская, стенд 2\",/dev/ttyUSB0,"),
             qPrintable(csv[3]));
    QVERIFY2(csv[3].contains(",known,main.mts,11,"), qPrintable(csv[3]));
}

void TstCliPanels::showTellsTheHistory() {
    CliOutput o = cli_.run({"panels", "show", "P7"});
    QVERIFY2(o.exitCode == 0, o.describe());
    const QStringList lines = Lines(o.out);
    QVERIFY2(lines[0].startsWith(Texts::HistoryHeading("P7", "P7", 3)), o.describe());
    const QString text = QString::fromUtf8(o.out);
    // The first record has nothing before it to compare with, so it is told as a whole state; the
    // later ones are told as differences.
    QVERIFY2(text.contains(Texts::HistoryFirstState(3, 9000)), o.describe());
    QVERIFY2(text.contains("«main.mts» (11 байт"), o.describe());
    QVERIFY2(text.contains(Texts::HistoryBackup("backups/P7/000001-20261215T100100.000Z.json")),
             o.describe());
    QVERIFY2(text.contains(Texts::HistoryFree(9000, 8000)), o.describe());
    QVERIFY2(text.contains(Texts::HistoryTimeZoneOffset(180, 240)), o.describe());

    // Both panels of a shared identifier, each with its key.
    o = cli_.run({"panels", "show", "FACTORY"});
    QVERIFY2(o.exitCode == 0, o.describe());
    QCOMPARE(QString::fromUtf8(o.out).count("Пульт «FACTORY»"), 2);

    o = cli_.run({"--json", "panels", "show", "P7"});
    QVERIFY2(o.exitCode == 0, o.describe());
    // History runs from oldest to newest, so index 2 is the time zone change. Its "profile" value
    // is the offset before the change, 180, not the new 240.
    const QJsonArray history = o.json().object()["panels"].toArray()[0].toObject()["history"].toArray();
    QCOMPARE(history.size(), 3);
    QCOMPARE(history[2].toObject()["job"].toObject()["kind"].toString(), QStringLiteral("constants"));
    QCOMPARE(
        history[2].toObject()["changes"].toObject()["constants"].toArray()[0].toObject()["profile"].toInt(),
        180);

    o = cli_.run({"panels", "show", "P9"});
    QVERIFY2(o.exitCode == 1 && o.oneErrorLine() && o.errText().contains(Texts::PanelsNotFound("P9")),
             o.describe());
}

void TstCliPanels::sinceLeavesOutOlderPanels() {
    const CliOutput o = cli_.run({"panels", "--since", "2026-12-14", "--json"});
    QVERIFY2(o.exitCode == 0, o.describe());
    QStringList keys;
    for (const QJsonValue& p : o.json().object()["panels"].toArray())
        keys << p.toObject()["identifier"].toString();
    // Identifiers are compared because the two factory panels have different keys. The extra
    // parentheses keep the preprocessor from splitting the braced list into macro arguments.
    QCOMPARE(keys, (QStringList{"FACTORY", "FACTORY", "P7"}));
}

// A damaged record file and a foreign one: one line for the user, each named with -v, the rest shown.
void TstCliPanels::damagedFilesSaidOnce() {
    Cli cli;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.filePath("damaged")));
    RegisterRecorder rec(cli.dataFolder(), Pc("pc"));
    QString error;
    const std::optional<QString> good = rec.RecordReading(Panel("P1", At(15, 9)), {"COM1", {}, {}}, &error);
    QVERIFY2(good, qPrintable(error));
    // The recorder returns the path of the file it wrote; the bad files go into the same folder,
    // where the tool looks for records.
    const QString month = QFileInfo(*good).path();
    // Named like a real record but cut off in the middle of its JSON. The next file is the
    // opposite case: valid JSON that is no record.
    QVERIFY(!WriteFile(month + "/" + RecordFileName(At(15, 9), Pc("pc").id, 7, 7), "{\"format\":").isEmpty());
    QVERIFY(!WriteFile(month + "/other-program.json", "{\"hello\": 1}").isEmpty());

    CliOutput o = cli.run({"panels"});
    QVERIFY2(o.exitCode == 0 && o.oneErrorLine(), o.describe());
    QCOMPARE(o.errText().trimmed(), Texts::RegisterSkipped(2));
    // The heading and P1: the good record is still listed, and the exit code stays 0.
    QCOMPARE(Lines(o.out).size(), 2);
    o = cli.run({"-v", "panels"});
    QVERIFY2(o.errText().count("record file skipped:") == 2 && o.errText().contains("other-program.json"),
             o.describe());
    o = cli.run({"--json", "panels"});
    QCOMPARE(o.json().object()["skipped"].toArray().size(), 2);
}

// The page opened by Chromium as a person would: the table is there, and clicking a column's heading (the
// page's own script, asked by "#sort=-N") orders the rows by it.
void TstCliPanels::pageSortsInABrowser() {
    QTemporaryDir dir;
    const QString page = dir.filePath("реестр.html");
    const CliOutput o = cli_.run({"panels", "--html", page});
    QVERIFY2(o.exitCode == 0 && QFile::exists(page), o.describe());
    QFile f(page);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // Self-contained: nothing is fetched from anywhere.
    QVERIFY(!html.contains("http://") && !html.contains("https://") && !html.contains(" src="));

    const QString chromium = QStandardPaths::findExecutable("chromium");
    // The skip ends the test here, so without the browser only the page's existence and
    // self-containment are checked.
    if (chromium.isEmpty())
        QSKIP("chromium is not installed (deps/debian-packages.txt lists it)");
    const auto dom = [&](const QString& fragment) {
        // A fresh profile keeps the runs independent. It is declared before the process, so the
        // browser is gone before its folder is removed.
        QTemporaryDir profile;
        QProcess browser;
        browser.start(chromium,
                      {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile.path(),
                       "--disable-background-networking", "--disable-component-update", "--disable-sync",
                       "--no-first-run", "--dump-dom", QUrl::fromLocalFile(page).toString() + fragment});
        // After two minutes the browser is killed and whatever it printed is returned, so a hang
        // shows up as a failed check on the text.
        if (!browser.waitForFinished(120000))
            browser.kill();
        return QString::fromUtf8(browser.readAllStandardOutput());
    };
    // Free space, column 6, descending; then the identifiers, column 0, ascending.
    const QString byFree = dom("#sort=-6");
    // The page's script writes this attribute, and --dump-dom prints the document after scripts
    // have run. The minus in "-6" asks for descending order.
    QVERIFY2(byFree.contains("data-sorted=\"6:desc\""), qPrintable(byFree.left(2000)));
    // The free-space cell is the number cell behind the file count's.
    const QRegularExpression freeCell(QStringLiteral(
        "<td class=\"num\" data-sort=\"\\d+\">\\d+</td><td class=\"num\" data-sort=\"(\\d+)\">"));
    QList<int> free;
    for (auto it = freeCell.globalMatch(byFree); it.hasNext();)
        free << it.next().captured(1).toInt();
    // The order proves a numeric sort: compared as text, descending, 8000 and 500 would stand
    // before 12002.
    QCOMPARE(free, (QList<int>{12002, 12001, 8000, 500}));
    const QString byName = dom("#sort=0");
    QVERIFY(byName.contains("data-sorted=\"0:asc\""));
    const qsizetype factory = byName.indexOf("<a href=\"#panel-");
    QVERIFY(factory > 0);
    QVERIFY2(byName.mid(factory, 40).contains("FACTORY"), qPrintable(byName.mid(factory, 80)));
    QVERIFY(byName.indexOf(">OLD-1</a>") < byName.indexOf(">P7</a>"));
    // Each panel's history is on the page.
    QCOMPARE(byName.count("<section id=\"panel-"), 4);
}

// Runs without a GUI application, so the tests need no display. The .moc include below is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstCliPanels)
#include "tst_cli_panels.moc"
