// The workshop plan read and checked on its own: identifiers numbered per unit, files read from the plan's
// folder with the names and sizes the panel will list, and every mistake refused before a port opens.
#include "cli/usage_error.h"
#include "cli/workshop/plan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the full path, or an empty string when the open or a full-length write fails. Empty
// content still counts as written, since 0 bytes equal a size of 0. The file is flushed and closed
// when f goes out of scope at the return, so a caller can load it straight away.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    // QFile creates no folders, so names such as "fw/main.mts" need their parent made first;
    // mkpath also succeeds when the folder is already there.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() ? path : QString();
}

} // namespace

// Each slot that reads files builds its own temporary folder, so the slots share no state and can
// run alone or in any order. A slot with a _data partner runs once per row of that table.
class TstWorkshopPlan : public QObject {
    Q_OBJECT
private slots:
    void expandIdentifier_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("three digits") << "ПУЛЬТ-{n:03}" << 7 << "ПУЛЬТ-007";
        // The width is a minimum: 1234 keeps its four digits in a three-digit field instead of
        // being cut.
        QTest::newRow("wider than the width") << "П{n:03}" << 1234 << "П1234";
        QTest::newRow("plain") << "{n}" << 12 << "12";
        QTest::newRow("twice") << "{n:02}-{n}" << 5 << "05-5";
        // Doubled braces stand for one literal brace, so this holds no field and 3 appears nowhere
        // in the result.
        QTest::newRow("braces") << "A{{n}}" << 3 << "A{n}";
        QTest::newRow("no field") << "ПУЛЬТ" << 3 << "ПУЛЬТ";
        QTest::newRow("another name") << "{m}" << 1 << "";
        QTest::newRow("unclosed") << "A{n" << 1 << "";
        QTest::newRow("a lone brace") << "A}" << 1 << "";
        // Only a zero-padded width is accepted; a bare 3 is refused, not read as padding with
        // spaces.
        QTest::newRow("width without zero") << "{n:3}" << 1 << "";
    }
    void expandIdentifier() {
        QFETCH(QString, pattern);
        QFETCH(int, n);
        QFETCH(QString, expected);
        if (expected.isEmpty()) {
            // The return that follows keeps a refused row from reaching the comparison, where the
            // same call would throw out of the test.
            QVERIFY_THROWS_EXCEPTION(UsageError, ExpandIdentifier(pattern, n));
            return;
        }
        QCOMPARE(ExpandIdentifier(pattern, n), expected);
    }

    // The number a pattern gives an identifier: only one written exactly as the pattern writes it.
    void identifierNumber_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<int>("n"); // -1: none
        QTest::newRow("three digits") << "ПУЛЬТ-{n:03}"
                                      << "ПУЛЬТ-007" << 7;
        QTest::newRow("wider than the width") << "П{n:03}"
                                              << "П1234" << 1234;
        QTest::newRow("too few digits") << "ПУЛЬТ-{n:03}"
                                        << "ПУЛЬТ-7" << -1;
        // The digits 0007 do read as 7, but the pattern writes 7 as 007, so the identifier is not
        // one of its own.
        QTest::newRow("a zero too many") << "ПУЛЬТ-{n:03}"
                                         << "ПУЛЬТ-0007" << -1;
        QTest::newRow("another prefix") << "ПУЛЬТ-{n:03}"
                                        << "ПУЛЬТ-A007" << -1;
        QTest::newRow("something behind") << "ПУЛЬТ-{n}"
                                          << "ПУЛЬТ-7Б" << -1;
        // Both fields must give the same number, each in its own width: 05 and 5 are both 5, while
        // 05 and 6 in the next row disagree.
        QTest::newRow("twice, alike") << "{n:02}-{n}"
                                      << "05-5" << 5;
        QTest::newRow("twice, unlike") << "{n:02}-{n}"
                                       << "05-6" << -1;
        // The dot matches only a dot, so the B in its place gives no number.
        QTest::newRow("pattern characters are text") << "A.{n}+"
                                                     << "AB7+" << -1;
        // Read from the left: {{ is a literal brace, {n} the field, }} a literal brace, which
        // makes A{3} for 3.
        QTest::newRow("braces") << "A{{{n}}}"
                                << "A{3}" << 3;
        QTest::newRow("no number in the pattern") << "ПУЛЬТ"
                                                  << "ПУЛЬТ" << -1;
        // The digits fit the pattern but exceed 2147483647, so the answer is no number, not a
        // wrapped one.
        QTest::newRow("beyond an int") << "{n}"
                                       << "99999999999" << -1;
    }
    void identifierNumber() {
        QFETCH(QString, pattern);
        QFETCH(QString, identifier);
        QFETCH(int, n);
        QCOMPARE(IdentifierNumber(pattern, identifier), n < 0 ? std::nullopt : std::optional<int>(n));
    }

    // Paths from the plan's folder, the stored name and size as the upload will make them, and the units'
    // identifiers from a pattern or a list.
    void readsThePlan() {
        QTemporaryDir dir;
        Write(dir, "fw/main.mts", QByteArray(100, 'f'));
        const QString zima = Write(dir, "plans/ZIMA.YP1", QByteArray(200, 'z'));
        const QString path = Write(dir, "plan.json", R"({
            "format": "ostrand-workshop-plan", "version": 1,
            "firmware": "fw/main.mts", "verify_first": true, "files": ["plans/ZIMA.YP1"],
            "constants": {"identifier": "К-{n:02}", "first": 9, "tz_offset": -60, "plan1": "ZIMA.YP1",
                          "plan2": 2}
        })");
        const WorkshopPlan plan = LoadWorkshopPlan(path, 3);
        QCOMPARE(plan.firmwarePath, dir.filePath("fw/main.mts"));
        QCOMPARE(plan.firmware, QByteArray(100, 'f'));
        QVERIFY(plan.verifyFirst);
        QCOMPARE(plan.files.size(), std::size_t(1));
        const WorkshopFile& f = plan.files.front();
        QCOMPARE(f.path, zima);
        QCOMPARE(f.given, "plans/ZIMA.YP1");
        // The stored name is the whole path, not just ZIMA.YP1. The temporary folder's length
        // varies, so the padding is worked out here: a path of 30 characters gets a space and
        // becomes 31, one of 31 stays.
        const QString stored = zima.size() % 2 ? zima : zima + ' '; // the name's length is made odd
        QCOMPARE(f.storedName, stored);
        QCOMPARE(f.type, 2);
        // The listed size is the content, the padded name and 7 more: with a name of 31 that is
        // 200 + 31 + 7 = 238.
        QCOMPARE(f.size, 200 + int(stored.size()) + 7);
        QCOMPARE(plan.constants->pattern, "К-{n:02}");
        QCOMPARE(plan.constants->first, 9);
        QCOMPARE(plan.constants->tzOffset, -60);
        // A constant the plan leaves out stays empty, so it can be told from one that was set.
        QCOMPARE(plan.constants->correction, std::nullopt);
        // A plan constant holds a name, a number or an explicit null; std::get throws if the wrong
        // kind was stored, which fails the test.
        QCOMPARE(std::get<QString>(*plan.constants->plan1), "ZIMA.YP1");
        QCOMPARE(std::get<int>(*plan.constants->plan2), 2);

        // Neither "format" nor "version" is given here: they are checked when present but not
        // required.
        const QString list =
            Write(dir, "list.json", R"({"constants": {"identifier": ["A", "B"], "plan1": null}})");
        const WorkshopPlan listed = LoadWorkshopPlan(list, 2);
        QCOMPARE(listed.constants->identifiers, QStringList({"A", "B"}));
        // An explicit null is kept as a value of its own, unlike the absent correction above.
        QVERIFY(std::holds_alternative<std::monostate>(*listed.constants->plan1));
        QVERIFY(listed.firmwarePath.isEmpty());
        QVERIFY(!LoadWorkshopPlan(Write(dir, "empty.json", "{}"), 1).SetsIdentifier());
    }

    void refusesMistakes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{") << "не план мастерской";
        QTest::newRow("another format") << QByteArray(R"({"format": "ostrand-panel-profile"})") << "«format»";
        QTest::newRow("a later version") << QByteArray(R"({"version": 2})") << "«version»";
        QTest::newRow("unknown key") << QByteArray(R"({"files": [], "plan": 1})")
                                     << "неизвестное поле «plan»";
        QTest::newRow("unknown constant")
            << QByteArray(R"({"constants": {"tz": 1}})") << "неизвестное поле «constants.tz»";
        QTest::newRow("files not a list") << QByteArray(R"({"files": "a.YP1"})") << "«files»";
        QTest::newRow("missing file")
            << QByteArray(R"({"files": ["none.YP1"]})") << "Не удается открыть файл";
        QTest::newRow("plan number 0") << QByteArray(R"({"constants": {"plan1": 0}})") << "«constants.plan1»";
        QTest::newRow("daylight 2") << QByteArray(R"({"constants": {"daylight": 2}})")
                                    << "«constants.daylight»";
        QTest::newRow("identifier a number")
            << QByteArray(R"({"constants": {"identifier": 5}})") << "«constants.identifier»";
        // The message names the first character that cannot be encoded; the {n} field itself is
        // valid.
        QTest::newRow("identifier outside Windows-1251")
            << QByteArray(R"({"constants": {"identifier": "路口-{n}"}})") << "символ «路»";
        QTest::newRow("verify_first not a flag") << QByteArray(R"({"verify_first": 1})") << "«verify_first»";
        // What is most likely a slip is written only with --force, as by the commands of their own.
        QTest::newRow("a plan as the firmware")
            << QByteArray(R"({"firmware": "plans/ZIMA.YP1"})") << "не похож на прошивку";
        QTest::newRow("a file of no known type") << QByteArray(R"({"files": ["notes.txt"]})")
                                                 << "«Неизвестный тип 0h»; добавить все равно: --force";
        QTest::newRow("a time zone no zone has")
            << QByteArray(R"({"constants": {"tz_offset": 1000}})") << "такого часового пояса нет";
    }
    void refusesMistakes() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Both files must exist, or the rows that name them would fail on opening and never reach
        // the checks of content and type.
        Write(dir, "plans/ZIMA.YP1", QByteArray(100, 'z'));
        Write(dir, "notes.txt", "notes");
        try {
            LoadWorkshopPlan(Write(dir, "plan.json", json), 1);
            // QFAIL records the failure and returns without throwing, so the handler below does
            // not catch it.
            QFAIL("the plan was taken");
        } catch (const UsageError& e) {
            // Only a fragment is compared, so the rest of the wording may change.
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
    }

    // With --force the same plan is taken, and the image is named as the reports name it.
    void forcedMistakesAreTaken() {
        QTemporaryDir dir;
        Write(dir, "fw.bin", QByteArray("abc"));
        Write(dir, "notes.txt", "notes");
        const WorkshopPlan plan = LoadWorkshopPlan(
            Write(dir, "plan.json",
                  R"({"firmware": "fw.bin", "files": ["notes.txt"], "constants": {"tz_offset": 1000}})"),
            1, true);
        // The label takes the name as the plan gives it, not the resolved path, then the size and
        // the first 12 hex digits of the hash of "abc".
        QCOMPARE(plan.firmwareLabel, QStringLiteral("fw.bin, 3 байт, SHA-256 ba7816bf8f01"));
        QCOMPARE(plan.files.front().type, 0);
        QCOMPARE(plan.constants->tzOffset, 1000);
    }

    // What no panel could take is refused as the flash and upload commands refuse it.
    void refusesWhatNoPanelTakes() {
        QTemporaryDir dir;
        // One byte more than the 65535-byte image that tst_cli_stop flashes.
        Write(dir, "big.mts", QByteArray(65536, 'x'));
        QVERIFY_THROWS_EXCEPTION(RefusedFile,
                                 LoadWorkshopPlan(Write(dir, "a.json", R"({"firmware": "big.mts"})"), 1));
        Write(dir, "big.YP1", QByteArray(70000, 'x'));
        QVERIFY_THROWS_EXCEPTION(RefusedFile,
                                 LoadWorkshopPlan(Write(dir, "b.json", R"({"files": ["big.YP1"]})"), 1));
        Write(dir, "empty.mts", {});
        // The last argument is force, and an empty image is refused even with it: force lets
        // through likely slips, not files that cannot be used.
        QVERIFY_THROWS_EXCEPTION(
            RefusedFile, LoadWorkshopPlan(Write(dir, "c.json", R"({"firmware": "empty.mts"})"), 1, true));
    }
};

QTEST_GUILESS_MAIN(TstWorkshopPlan)
#include "tst_workshop_plan.moc"
