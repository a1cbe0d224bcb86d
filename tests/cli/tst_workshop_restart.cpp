// What makes a workshop run restartable, on its own: the identifier each unit is given (from the plan and
// the register, never from its place in --port), when the register shows a panel done with the plan, and
// the command that retries the failed ports.
#include "cli/workshop/done.h"
#include "cli/workshop/numbering.h"
#include "cli/workshop/summary.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <QTimeZone>

#include <map>

namespace {

// With first left at 1, numbering starts at 1. No identifier list is set, so the pattern alone is
// the source of names.
WorkshopConstants Pattern(const QString& pattern, int first = 1) {
    WorkshopConstants c;
    c.pattern = pattern;
    c.first = first;
    return c;
}

WorkshopConstants List(const QStringList& identifiers) {
    WorkshopConstants c;
    c.identifiers = identifiers;
    return c;
}

// Units numbered from 0 in the order given; "-" stands for none left.
QStringList Numbers(const std::map<int, std::optional<QString>>& given) {
    // A std::map is walked in ascending key order, so the result follows the unit numbers even if
    // the units were settled in another order.
    QStringList out;
    for (const auto& [unit, id] : given)
        out << id.value_or(QStringLiteral("-"));
    return out;
}

// An identifier's position in the list becomes its unit's number, so the test rows can be read as
// panels in --port order.
std::map<int, QString> Carried(const QStringList& identifiers) {
    std::map<int, QString> out;
    for (int i = 0; i < identifiers.size(); ++i)
        out[i] = identifiers[i];
    return out;
}

// One panel state, used both for what the register holds and for what is read now. Plan1 0 is the
// first file, since plans count from 0 while the file's own number is 1. A row passes another
// tzOffset to get a panel with the same identifier in a different state.
PanelProfile Panel(const QString& identifier, int tzOffset = 180) {
    PanelProfile p;
    p.constants.Identifier = identifier;
    p.constants.TimeZoneOffset = tzOffset;
    p.constants.Plan1 = 0;
    p.constants.Plan2 = 255;
    p.files = {ProfileFile{1, "ZIMA.YP1", 1, 300}};
    p.freeBytes = 60000;
    return p;
}

const QByteArray Image = QByteArray(4000, 'f');

// The hash is computed from the bytes passed in, so two records match exactly when their image
// bytes do. The state is set apart from the image, which lets a row pair the right bytes with an
// uncertain flash.
FirmwareKnowledge Firmware(FirmwareKnowledge::State state, const QByteArray& image) {
    FirmwareKnowledge f;
    f.state = state;
    f.image =
        FirmwareImage{"main.mts", image.size(), QCryptographicHash::hash(image, QCryptographicHash::Sha256)};
    f.at = QDateTime(QDate(2026, 12, 16), QTime(5, 1), QTimeZone::utc());
    return f;
}

// The key is separate from the identifier, so two register entries can hold panels of the same
// name, as "ПУЛЬТ-001" and "ПУЛЬТ-001~2" do below.
PanelSummary Known(const QString& key, const PanelProfile& state, const FirmwareKnowledge& firmware) {
    PanelSummary s;
    s.key = key;
    s.identifier = state.identifier();
    s.state = state;
    s.firmware = firmware;
    return s;
}

} // namespace

using KnownPanels = QList<PanelSummary>;
// The declarations let these types be test data columns. The macro specializes a Qt template, so
// it has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(WorkshopConstants)
Q_DECLARE_METATYPE(KnownPanels)

class TstWorkshopRestart : public QObject {
    Q_OBJECT
private slots:
    // One round: every unit has read, each panel carrying what it carries.
    void numbering_data() {
        QTest::addColumn<WorkshopConstants>("plan");
        QTest::addColumn<QStringList>("inRegister"); // what the register's panels carry
        QTest::addColumn<QStringList>("carried");    // what the units' panels carry, in --port order
        QTest::addColumn<QStringList>("expected");
        // {n:03} pads the number to three digits, so 1 is written ПУЛЬТ-001. The ПУЛЬТ-7 in the
        // rows therefore counts as a foreign name, not as number 7 of this plan.
        const WorkshopConstants p = Pattern("ПУЛЬТ-{n:03}");
        QTest::newRow("new panels in the order of --port")
            << p << QStringList{"ПУЛЬТ-7"} << QStringList{"ПУЛЬТ-7", "ПУЛЬТ-7", "ПУЛЬТ-7"}
            << QStringList{"ПУЛЬТ-001", "ПУЛЬТ-002", "ПУЛЬТ-003"};
        // Re-running the failed units of a bench: the panel named before keeps its name.
        QTest::newRow("subset re-run keeps a carried number")
            << p << QStringList{"ПУЛЬТ-001", "ПУЛЬТ-003"} << QStringList{"ПУЛЬТ-003", "ПУЛЬТ-7"}
            << QStringList{"ПУЛЬТ-003", "ПУЛЬТ-002"};
        // 1, 2 and 4 are taken, so the two units get the gap 3 and then 5. ДРУГОЙ-003 has another
        // prefix and does not use up 3.
        QTest::newRow("numbers carried in the register are taken")
            << p << QStringList{"ПУЛЬТ-001", "ПУЛЬТ-002", "ПУЛЬТ-004", "ДРУГОЙ-003"}
            << QStringList{"ПУЛЬТ-7", "ПУЛЬТ-7"} << QStringList{"ПУЛЬТ-003", "ПУЛЬТ-005"};
        // Carried numbers have to be claimed for all units before free ones are handed out. Going
        // unit by unit would give 001 to the first unit and clash with the second, which already
        // carries it.
        QTest::newRow("a later unit's carried number is not handed to an earlier one")
            << p << QStringList{} << QStringList{"ПУЛЬТ-7", "ПУЛЬТ-001"}
            << QStringList{"ПУЛЬТ-002", "ПУЛЬТ-001"};
        // 001 being in the register does not stop the first unit from keeping it: a number is
        // refused to panels that do not carry it, not to the one that does.
        QTest::newRow("two units carry one number: the second takes a free one")
            << p << QStringList{"ПУЛЬТ-001"} << QStringList{"ПУЛЬТ-001", "ПУЛЬТ-001"}
            << QStringList{"ПУЛЬТ-001", "ПУЛЬТ-002"};
        // A number counts only in the pattern's exact spelling. ПУЛЬТ-1 lacks the padding and
        // ПУЛЬТ-0002 has a digit too many, so neither is kept, and the register's ПУЛЬТ-1 does not
        // block 001.
        QTest::newRow("not written as the pattern writes it")
            << p << QStringList{"ПУЛЬТ-1"} << QStringList{"ПУЛЬТ-1", "ПУЛЬТ-0002"}
            << QStringList{"ПУЛЬТ-001", "ПУЛЬТ-002"};
        // The search starts at 10, which the register holds, so the units get 11 and 12. К-9 lies
        // below the start and changes nothing.
        QTest::newRow("numbers from first") << Pattern("К-{n}", 10) << QStringList{"К-10", "К-9"}
                                            << QStringList{"X", "Y"} << QStringList{"К-11", "К-12"};
        // C stays with the unit that carries it and B is taken in the register, so A is the only
        // one left for the second unit. The third gets no identifier, which is a normal result
        // here and not an error.
        QTest::newRow("a list: kept, taken, none left")
            << List({"A", "B", "C"}) << QStringList{"B"} << QStringList{"C", "X", "Y"}
            << QStringList{"C", "A", "-"};
        // Without {n} there is nothing to tell units apart, so the rule against giving a name
        // twice does not apply, not even to a name in the register.
        QTest::newRow("a pattern without a number names every panel alike")
            << Pattern("ПУЛЬТ") << QStringList{"ПУЛЬТ"} << QStringList{"X", "Y"}
            << QStringList{"ПУЛЬТ", "ПУЛЬТ"};
    }
    void numbering() {
        QFETCH(WorkshopConstants, plan);
        QFETCH(QStringList, inRegister);
        QFETCH(QStringList, carried);
        QFETCH(QStringList, expected);
        WorkshopNumbering numbering(plan, inRegister);
        QCOMPARE(Numbers(numbering.Assign(Carried(carried))), expected);
    }

    // A retry asks again: it keeps its number on a panel that carries none of the plan's yet, takes the one
    // a panel carries, and the number it gave up is free for the next unit.
    void retryAsksAgain() {
        // One object serves all the calls below, and each step relies on what the earlier ones
        // left behind. At the end unit 0 holds 001, unit 2 holds 002 and unit 1 holds 005, so the
        // lowest free number for unit 3 is 003.
        WorkshopNumbering numbering(Pattern("ПУЛЬТ-{n:03}"), {});
        QCOMPARE(Numbers(numbering.Assign(Carried({"ПУЛЬТ-7", "ПУЛЬТ-7"}))),
                 QStringList({"ПУЛЬТ-001", "ПУЛЬТ-002"}));
        // Only unit 1 asks, and it gets 002 again instead of moving on to 003: an assignment is
        // remembered between calls.
        QCOMPARE(Numbers(numbering.Assign({{1, "ПУЛЬТ-7"}})), QStringList{"ПУЛЬТ-002"});
        // What the panel carries wins over what the unit was given before, and 002 becomes free.
        QCOMPARE(Numbers(numbering.Assign({{1, "ПУЛЬТ-005"}})), QStringList{"ПУЛЬТ-005"});
        QCOMPARE(Numbers(numbering.Assign({{2, "ПУЛЬТ-7"}})), QStringList{"ПУЛЬТ-002"});
        // A panel moved to another port carries a number a unit holds: it is not given twice.
        QCOMPARE(Numbers(numbering.Assign({{3, "ПУЛЬТ-001"}})), QStringList{"ПУЛЬТ-003"});
    }

    void doneWithPlan_data() {
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<bool>("changesNeeded");
        QTest::addColumn<KnownPanels>("known");
        QTest::addColumn<bool>("done");
        const PanelProfile now = Panel("ПУЛЬТ-001");
        const FirmwareKnowledge flashed = Firmware(FirmwareKnowledge::State::Known, Image);
        QTest::newRow("the image known, nothing to change")
            << true << false << KnownPanels{Known("ПУЛЬТ-001", now, flashed)} << true;
        // changesNeeded comes from the caller, so a matching register entry and image cannot
        // outweigh it.
        QTest::newRow("the plan would still change it")
            << true << true << KnownPanels{Known("ПУЛЬТ-001", now, flashed)} << false;
        // The entry differs only in its offset, 240 against 180. The same identifier is not
        // enough; the recorded state has to match the reading.
        QTest::newRow("the register knows it in another state")
            << true << false << KnownPanels{Known("ПУЛЬТ-001", Panel("ПУЛЬТ-001", 240), flashed)} << false;
        QTest::newRow("not in the register") << true << false << KnownPanels{} << false;
        QTest::newRow("firmware not known")
            << true << false << KnownPanels{Known("ПУЛЬТ-001", now, FirmwareKnowledge{})} << false;
        // One byte more changes both the size and the hash, while the file name stays main.mts.
        // The name alone must not count as the same image.
        QTest::newRow("another image")
            << true << false
            << KnownPanels{Known("ПУЛЬТ-001", now, Firmware(FirmwareKnowledge::State::Known, Image + "x"))}
            << false;
        // Size and hash are the right ones here; only the Uncertain state keeps the panel from
        // being done.
        QTest::newRow("a flash of the image cut short")
            << true << false
            << KnownPanels{Known("ПУЛЬТ-001", now, Firmware(FirmwareKnowledge::State::Uncertain, Image))}
            << false;
        // Both entries fit the reading, so it cannot tell which of the two panels is on the port.
        // One match without the image is enough to answer no.
        QTest::newRow("two panels alike, one without the image")
            << true << false
            << KnownPanels{Known("ПУЛЬТ-001", now, flashed), Known("ПУЛЬТ-001~2", now, FirmwareKnowledge{})}
            << false;
        QTest::newRow("a plan without firmware: the state known is enough")
            << false << false << KnownPanels{Known("ПУЛЬТ-001", now, FirmwareKnowledge{})} << true;
    }
    void doneWithPlan() {
        QFETCH(bool, withImage);
        QFETCH(bool, changesNeeded);
        QFETCH(KnownPanels, known);
        QFETCH(bool, done);
        WorkshopPlan plan;
        if (withImage) {
            plan.firmwarePath = "/bench/main.mts";
            plan.firmware = Image;
        }
        // Read at another time on another port: the same state.
        PanelProfile now = Panel("ПУЛЬТ-001");
        now.port = "/dev/ttyUSB3";
        now.readAt = QDateTime::currentDateTimeUtc();
        // The answer is an optional text: a reason when the panel can be skipped, nothing when it
        // still has to be worked on.
        const std::optional<QString> why = DoneWithPlan(now, changesNeeded, plan, known);
        QCOMPARE(why.has_value(), done);
        // The reason quotes the bare file name, without the /bench directory of the plan's path.
        if (done && withImage)
            QVERIFY2(why->contains("«main.mts»"), qPrintable(*why));
    }

    void retryArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<QStringList>("expected");
        // Dropping a port takes its -p along. Everything else, such as --json between the ports,
        // keeps its place.
        QTest::newRow("the failed port of three")
            << QStringList{"ostrand-cli", "-p", "A", "-p", "B", "--json", "-p", "C", "run", "plan.json"}
            << QStringList{"B"} << QStringList{"ostrand-cli", "-p", "B", "--json", "run", "plan.json"};
        // "--port A" is two arguments to drop, while "--port=B" is a single one. The kept ports
        // stay in the spelling they were typed in.
        QTest::newRow("every spelling of the option")
            << QStringList{"x", "--port", "A", "--port=B", "-p", "C", "run", "--skip-done", "p"}
            << QStringList{"B", "C"} << QStringList{"x", "--port=B", "-p", "C", "run", "--skip-done", "p"};
        // The first -p is the value of --trace, so the scan has to know which options take a
        // value. Read as an option, it would swallow the next -p as its port and lose A.
        QTest::newRow("an option's value that looks like -p")
            << QStringList{"x", "--trace", "-p", "-p", "A", "-p", "B", "run", "p"} << QStringList{"A"}
            << QStringList{"x", "--trace", "-p", "-p", "A", "run", "p"};
        QTest::newRow("after -- nothing is an option")
            << QStringList{"x", "-p", "A", "-p", "B", "run", "--", "-p"} << QStringList{"A"}
            << QStringList{"x", "-p", "A", "run", "--", "-p"};
        // No port was given on the command line, so the failed one is not added either; the retry
        // finds it the same way the first run did.
        QTest::newRow("the stored port")
            << QStringList{"x", "run", "p"} << QStringList{"/dev/ttyUSB0"} << QStringList{"x", "run", "p"};
    }
    void retryArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, failed);
        QFETCH(QStringList, expected);
        QCOMPARE(RetryArguments(arguments, failed), expected);
    }

    // The retry command, pasted into a shell, gives back every argument as it was.
    void shellTakesTheCommandBack() {
#ifdef Q_OS_UNIX
        // printf repeats its format for each further argument, so each comes back on a line of its
        // own. The format's backslash has to survive the quoting too, or the shell would hand over
        // %sn.
        const QStringList arguments{
            "printf", "%s\\n",     "plain/path-1.json", "with space", "it's", "$HOME",       "a;b|c&d",
            "*",      "ПУЛЬТ «7»", "back\\slash",       "\"quoted\"", "",     "line\nbreak", "-p",
            "`cmd`",  "~"};
        QProcess sh;
        sh.start("sh", {"-c", ShellCommand(arguments)});
        QVERIFY(sh.waitForFinished(10000));
        QCOMPARE(sh.exitCode(), 0);
        QStringList expected = arguments.mid(2);
        // The empty argument shows up as an empty line; had the quoting lost it, the output would
        // be one line short.
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), expected.join('\n') + '\n');
        // Words with nothing special in them stay unquoted, so the usual command remains easy to
        // read.
        QCOMPARE(ShellCommand({"ostrand-cli", "-p", "/dev/ttyUSB1", "run", "plan.json"}),
                 "ostrand-cli -p /dev/ttyUSB1 run plan.json");
#else
        QSKIP("the POSIX shell's quoting");
#endif
    }

    void summary() {
        WorkshopSummary s;
        s.done = 2;
        s.total = 3;
        s.failed = {"/dev/pts/7"};
        s.retry = {"ostrand-cli", "-p", "/dev/pts/7", "run", "my plan.json"};
        QCOMPARE(SummaryLines(s), QStringList({"готово 2 из 3", "не выполнено: /dev/pts/7",
                                               "повторить: ostrand-cli -p /dev/pts/7 run 'my plan.json'"}));
        const QJsonObject json = SummaryJson(s);
        QCOMPARE(json["summary"].toString(), "готово 2 из 3");
        QCOMPARE(json["retry"].toString(), "ostrand-cli -p /dev/pts/7 run 'my plan.json'");
        // The array holds the arguments unquoted and "my plan.json" is one element, so a program
        // can start the retry without a shell.
        QCOMPARE(json["retry_arguments"].toArray().size(), 5);
        s.failed.clear();
        s.retry.clear();
        s.done = 3;
        QCOMPARE(SummaryLines(s), QStringList{"готово 3 из 3"});
        // A default QJsonValue is null, so with nothing to retry the value must not be an empty
        // string.
        QCOMPARE(SummaryJson(s)["retry"], QJsonValue());
    }
};

QTEST_GUILESS_MAIN(TstWorkshopRestart)
#include "tst_workshop_restart.moc"
