// The command line read for form alone, before any port or file is touched: which command each line names,
// the operands each command takes, and every option refused where its command does not take it.
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "device/constants.h"
#include "texts/cli_texts.h"

#include <QTest>

// Feeds argument lists to ParseCliArguments and checks what comes back: a filled CliArguments, or
// the text of the UsageError it throws. Qt Test calls a slot ending in _data first, then runs the
// slot of the same name once for each row, and QFETCH picks the row's columns by name. The
// accepted and refused tables mirror each other: one shows which combinations pass, the other
// which mistake gets reported. The remaining slots look at single fields of the result. No process
// or modem runs here; port and file names are plain strings that need not exist.
class TstCliArguments : public QObject {
    Q_OBJECT
private slots:
    // Lines every command takes as they are: the command, its operands and its own options.
    void accepted_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("operands");

        // The port option stands before the command here, so the command is not simply the first
        // argument.
        QTest::newRow("ports, the ports given")
            << QStringList{"-p", "/dev/a", "ports", "--json"} << "ports" << QStringList{};
        QTest::newRow("ports --watch") << QStringList{"ports", "--watch", "-q"} << "ports" << QStringList{};
        // Three ways to write options in one line: a value after =, a value as the next argument,
        // and plain flags. t.txt must go to --trace and not turn up as an operand, so the operand
        // list is empty.
        QTest::newRow("info with the service options")
            << QStringList{"--port=/dev/a", "info", "--no-backup", "--trace", "t.txt", "--yes"} << "info"
            << QStringList{};
        QTest::newRow("flash --force")
            << QStringList{"flash", "fw.bin", "--force"} << "flash" << QStringList{"fw.bin"};
        QTest::newRow("upload, plans left")
            << QStringList{"upload", "a.YP1", "b.YP1", "--no-keep-plans", "--force"} << "upload"
            << QStringList{"a.YP1", "b.YP1"};
        QTest::newRow("remove --keep-plans")
            << QStringList{"remove", "3", "1", "--keep-plans"} << "remove" << QStringList{"3", "1"};
        QTest::newRow("erase --yes") << QStringList{"-y", "erase", "--no-keep-plans"} << "erase"
                                     << QStringList{};
        // The word set is consumed as part of the command: the operands hold just plan1=3, unlike
        // panels show below, which keeps show as its first operand.
        QTest::newRow("constants set --force")
            << QStringList{"constants", "set", "plan1=3", "--force"} << "constants" << QStringList{"plan1=3"};
        // p.json belongs to -o. Left among the operands it would be an error, since backup takes
        // none.
        QTest::newRow("backup -o") << QStringList{"backup", "-o", "p.json"} << "backup" << QStringList{};
        QTest::newRow("backup --output=")
            << QStringList{"backup", "--output=p.json"} << "backup" << QStringList{};
        QTest::newRow("diff") << QStringList{"diff", "p.json"} << "diff" << QStringList{"p.json"};
        QTest::newRow("restore --with-files") << QStringList{"restore", "--yes", "--with-files", "p.json"}
                                              << "restore" << QStringList{"p.json"};
        QTest::newRow("verify --force")
            << QStringList{"verify", "--force", "fw.bin"} << "verify" << QStringList{"fw.bin"};
        QTest::newRow("run with its options")
            << QStringList{"run", "--dry-run", "--skip-done", "--force", "plan.json"} << "run"
            << QStringList{"plan.json"};
        // --since consumes the date as its value; left over, it would read as an extra operand of
        // panels.
        QTest::newRow("panels in a form")
            << QStringList{"panels", "--csv", "--since", "2026-01-01", "-v"} << "panels" << QStringList{};
        QTest::newRow("panels show") << QStringList{"panels", "show", "P7", "--html=p.html"} << "panels"
                                     << QStringList{"show", "P7"};
        // After -- the parser stops looking for options, so a file whose name begins with a dash
        // can still be uploaded. Here --force counts as the file to send.
        QTest::newRow("after --, an operand")
            << QStringList{"upload", "--", "--force"} << "upload" << QStringList{"--force"};
    }
    void accepted() {
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        QFETCH(QStringList, operands);
        try {
            const CliArguments a = ParseCliArguments(args);
            // QVERIFY leaves the function on failure, so this check keeps the next line from
            // dereferencing a null command.
            QVERIFY(a.command);
            QCOMPARE(QString(a.command->name), command);
            QCOMPARE(a.operands, operands);
        } catch (const UsageError& e) {
            QFAIL(qPrintable(e.text()));
        }
    }

    // Each mistake with the line that names it: the command's operands, what it needs, and an option given
    // to a command that does not take it.
    void refused_data() {
        // Expected messages come from Texts with the offending word filled in, so a row checks
        // both which mistake is reported and which argument gets the blame.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");

        QTest::newRow("no command") << QStringList{"--json"} << Texts::CliNoCommand();
        QTest::newRow("unknown command") << QStringList{"reboot"} << Texts::CliUnknownCommand("reboot");
        QTest::newRow("unknown option")
            << QStringList{"info", "--colour"} << Texts::CliUnknownOption("--colour");
        // A flag that takes no value is unknown once =1 is attached, and the message quotes the
        // whole argument, not just --json.
        QTest::newRow("a value flag with a value")
            << QStringList{"info", "--json=1"} << Texts::CliUnknownOption("--json=1");
        QTest::newRow("-p without a name") << QStringList{"info", "-p"} << Texts::CliPortNameMissing("-p");
        QTest::newRow("an empty port") << QStringList{"info", "--port="} << Texts::CliPortNameEmpty();
        // Repeating -p is fine for different ports, as optionsSetWhatTheySay shows; the same name
        // twice is the mistake.
        QTest::newRow("a port twice")
            << QStringList{"-p", "/dev/a", "-p", "/dev/a", "info"} << Texts::CliPortTwice("/dev/a");
        QTest::newRow("--trace without a file")
            << QStringList{"info", "--trace"} << Texts::OptionNeedsValue("--trace");
        // An empty value after = is reported just like a missing one, and the message names
        // --trace without the equals sign.
        QTest::newRow("--trace= empty")
            << QStringList{"info", "--trace="} << Texts::OptionNeedsValue("--trace");
        QTest::newRow("-o without a file") << QStringList{"backup", "-o"} << Texts::OptionNeedsValue("-o");
        QTest::newRow("--since not a date")
            << QStringList{"panels", "--since", "вчера"} << Texts::PanelsBadDate("вчера");

        // The operands of each command.
        QTest::newRow("ports with an operand")
            << QStringList{"ports", "x"} << Texts::CliExtraOperand("ports", "x");
        QTest::newRow("info with an operand")
            << QStringList{"info", "x"} << Texts::CliExtraOperand("info", "x");
        QTest::newRow("flash without an image") << QStringList{"flash"} << Texts::CliNoImage();
        QTest::newRow("flash with two")
            << QStringList{"flash", "a", "b"} << Texts::CliExtraOperand("flash", "b");
        QTest::newRow("upload of nothing") << QStringList{"upload"} << Texts::CliNoOperands("upload");
        QTest::newRow("remove of nothing") << QStringList{"remove"} << Texts::CliNoOperands("remove");
        // File numbers start at 1. The valid 2 in front shows that later operands are checked as
        // well, and the message names 0, not 2.
        QTest::newRow("remove of file 0")
            << QStringList{"remove", "2", "0"} << Texts::CliNotFileNumber("0", MaxFiles);
        QTest::newRow("remove of file 256")
            << QStringList{"remove", "256"} << Texts::CliNotFileNumber("256", MaxFiles);
        QTest::newRow("constants without set")
            << QStringList{"constants", "plan1=1"} << Texts::CliConstantsSetExpected();
        QTest::newRow("constants set of nothing")
            << QStringList{"constants", "set"} << Texts::CliNoAssignments();
        QTest::newRow("backup with an operand")
            << QStringList{"backup", "p.json"} << Texts::CliExtraOperand("backup", "p.json");
        QTest::newRow("diff of nothing") << QStringList{"diff"} << Texts::ServiceOperandMissing("diff");
        QTest::newRow("run with two plans")
            << QStringList{"run", "a.json", "b.json"} << Texts::CliExtraOperand("run", "b.json");
        // list is not a subcommand, and it is reported as a surplus operand rather than as an
        // unknown command.
        QTest::newRow("panels list") << QStringList{"panels", "list"} << Texts::PanelsExtraOperand("list");
        QTest::newRow("panels show nobody") << QStringList{"panels", "show"} << Texts::PanelsShowNeedsName();
        QTest::newRow("panels show two")
            << QStringList{"panels", "show", "a", "b"} << Texts::PanelsExtraOperand("b");

        // What a command needs besides its operands.
        QTest::newRow("erase without --yes") << QStringList{"erase"} << Texts::CliEraseNeedsYes();
        QTest::newRow("restore without --yes")
            << QStringList{"restore", "p.json"} << Texts::RestoreNeedsYes();
        // One -o names one file, while two ports would give two backups.
        QTest::newRow("backup -o for two ports")
            << QStringList{"-p", "/dev/a", "-p", "/dev/b", "backup", "-o", "x"}
            << Texts::OutputWithSeveralPorts();
        QTest::newRow("ports --watch with a port")
            << QStringList{"-p", "/dev/a", "ports", "--watch"} << Texts::WatchTakesNoPort();
        QTest::newRow("panels in two forms")
            << QStringList{"panels", "--csv", "--html", "p.html"} << Texts::PanelsFormsTogether();

        // An option only with the commands that take it.
        QTest::newRow("--watch with info") << QStringList{"info", "--watch"} << Texts::WatchOnlyWithPorts();
        // Apart from --watch the line is a complete, valid command. Rows in this group are built
        // that way, so the misplaced option is the one error there is to find.
        QTest::newRow("--watch with constants set")
            << QStringList{"constants", "set", "daylight=1", "--watch"} << Texts::WatchOnlyWithPorts();
        QTest::newRow("--watch with backup")
            << QStringList{"backup", "--watch"} << Texts::WatchOnlyWithPorts();
        // The message takes the spelling that was typed, so --keep-plans and --no-keep-plans are
        // reported under their own names.
        QTest::newRow("--keep-plans with info")
            << QStringList{"info", "--keep-plans"} << Texts::CliKeepPlansOnly("--keep-plans");
        QTest::newRow("--no-keep-plans with constants set")
            << QStringList{"constants", "set", "daylight=1", "--no-keep-plans"}
            << Texts::CliKeepPlansOnly("--no-keep-plans");
        QTest::newRow("--no-keep-plans with run")
            << QStringList{"run", "--no-keep-plans", "p.json"} << Texts::CliKeepPlansOnly("--no-keep-plans");
        QTest::newRow("--force with remove")
            << QStringList{"remove", "1", "--force"} << Texts::CliForceOnly();
        QTest::newRow("--force with diff")
            << QStringList{"diff", "--force", "p.json"} << Texts::CliForceOnly();
        QTest::newRow("--force with ports") << QStringList{"ports", "--force"} << Texts::CliForceOnly();
        QTest::newRow("-o with info") << QStringList{"info", "-o", "x"} << Texts::OutputOnlyWithBackup();
        QTest::newRow("--dry-run with flash")
            << QStringList{"flash", "x.mts", "--dry-run"} << Texts::DryRunOnlyWithRun();
        QTest::newRow("--skip-done with upload")
            << QStringList{"upload", "a", "--skip-done"} << Texts::SkipDoneOnlyWithRun();
        QTest::newRow("--with-files with backup")
            << QStringList{"backup", "--with-files"} << Texts::RestoreWithFilesOnly();
        QTest::newRow("--no-backup with ports")
            << QStringList{"ports", "--no-backup"} << Texts::PortsTakesNoServiceOption();
        QTest::newRow("--trace with ports")
            << QStringList{"ports", "--trace", "t"} << Texts::PortsTakesNoServiceOption();
        QTest::newRow("--csv with info") << QStringList{"info", "--csv"} << Texts::PanelsOptionOnly("--csv");
        // The value attached with = is dropped from the message: --html=x is reported as --html.
        QTest::newRow("--html with ports")
            << QStringList{"ports", "--html=x"} << Texts::PanelsOptionOnly("--html");
        QTest::newRow("--since with run")
            << QStringList{"run", "p", "--since", "2026-01-01"} << Texts::PanelsOptionOnly("--since");
        // panels reads the register: none of the options that reach a panel.
        for (const QStringList& option :
             {QStringList{"--port", "/dev/a"}, QStringList{"--yes"}, QStringList{"--no-keep-plans"},
              QStringList{"--force"}, QStringList{"--watch"}, QStringList{"--no-backup"},
              QStringList{"--trace", "t"}, QStringList{"-o", "x"}, QStringList{"--dry-run"},
              QStringList{"--skip-done"}, QStringList{"--with-files"}})
            QTest::addRow("panels %s", qPrintable(option.first()))
                << QStringList{"panels"} + option << Texts::PanelsTakesNoPort();
    }
    // Passes when a UsageError with the right text is thrown. A line that parses ends at QFAIL,
    // which names the command it was taken for.
    void refused() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        try {
            const CliArguments a = ParseCliArguments(args);
            QFAIL(qPrintable(QStringLiteral("taken as command %1").arg(a.command->name)));
        } catch (const UsageError& e) {
            QCOMPARE(e.text(), error);
        }
    }

    // Each option lands where the commands read it.
    void optionsSetWhatTheySay() {
        // Mixes short, long and = forms on both sides of the command, to show that neither
        // spelling nor position changes the result.
        const CliArguments upload =
            ParseCliArguments({"-p", "/dev/a", "--port=/dev/b", "upload", "f", "--no-keep-plans", "--force",
                               "-y", "--json", "-q", "-v", "--no-backup", "--trace=t"});
        // Ports keep the order in which they were given. The extra parentheses stop the
        // preprocessor from splitting the macro's arguments at the comma inside the braces.
        QCOMPARE(upload.ports, (QStringList{"/dev/a", "/dev/b"}));
        QVERIFY(!upload.keepPlans && upload.force && upload.yes && upload.json && upload.quiet &&
                upload.verbose);
        QVERIFY(upload.service.noBackup);
        QCOMPARE(upload.service.trace, "t");
        // The counterpart of the upload line above: keepPlans is true here and false after
        // --no-keep-plans.
        QVERIFY(ParseCliArguments({"remove", "1", "--keep-plans"}).keepPlans);
        QVERIFY(ParseCliArguments({"ports", "--watch"}).watch);

        const CliArguments run = ParseCliArguments({"run", "p", "--dry-run", "--skip-done"});
        // The two negated fields catch an option that also switches on a neighbour nobody asked
        // for.
        QVERIFY(run.service.dryRun && run.service.skipDone && !run.force && !run.service.noBackup);
        QVERIFY(ParseCliArguments({"restore", "--yes", "p", "--with-files"}).service.withFiles);
        QCOMPARE(ParseCliArguments({"backup", "-o", "x.json"}).service.output, "x.json");

        const CliArguments panels = ParseCliArguments({"panels", "--html", "p.html", "--since=2026-01-02"});
        QCOMPARE(panels.panels.html, "p.html");
        // The date stands for the instant of local midnight. In a zone three hours ahead of UTC,
        // 2026-01-02 therefore means 2026-01-01 21:00 UTC.
        QCOMPARE(panels.panels.since, QDate(2026, 1, 2).startOfDay().toUTC());
        QVERIFY(!panels.panels.csv);
        QVERIFY(ParseCliArguments({"panels", "--csv"}).panels.csv);
    }

    // --help and --version stand alone: no command, nothing else checked.
    void helpWithoutCommand() {
        QVERIFY(ParseCliArguments({"--help"}).help);
        // A line without a command is otherwise an error, and --force is refused where no command
        // takes it; --version comes before both checks.
        QVERIFY(ParseCliArguments({"--version", "--force"}).version);
    }
};

// Supplies a main with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TstCliArguments)
#include "tst_cli_arguments.moc"
