// Bad inputs and failing modems: each ends ostrand-cli with its own exit code and one clear line on
// stderr, and leaves the modem's memory as it was unless the job itself got under way.
#include "cli_process.h"
#include "texts/link_texts.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>

#include <sys/stat.h>

namespace {

// The rows are built before any modem has started, so they carry placeholders, and the real paths
// go in once slavePath() is known. The list is taken by value: the caller's copy keeps its
// placeholders. Replacement works inside an argument too: with the directory /tmp/t,
// "%DIR%/empty.mts" becomes "/tmp/t/empty.mts".
QStringList Filled(QStringList args, const QString& port, const QTemporaryDir& dir) {
    for (QString& a : args) {
        a.replace("%PORT%", port);
        a.replace("%DIR%", dir.path());
    }
    return args;
}

} // namespace

// Qt Test runs initTestCase first, then the other private slots; a slot ending in _data fills the
// table for the slot of the same name. The files are written once and shared, while each test or
// row that needs a modem starts its own simulator, so command counts and memory do not carry over
// from one to the next.
class TstCliErrors : public QObject {
    Q_OBJECT
private:
    // Rows refer to these files by name through %DIR%, so renaming one in initTestCase means
    // changing its rows as well. The directory goes away with the test object.
    QTemporaryDir files_;
    // The simulator's memory as it should still be after a refused command; badInput compares the
    // whole object with it.
    QJsonObject demo_;

private slots:
    void initTestCase() {
        // 65536 bytes is already too large: the row using this file expects a refusal at exactly
        // 64 KiB.
        QVERIFY(!WriteFile(files_.filePath("64k.mts"), QByteArray(65536, '\x5A')).isEmpty());
        QVERIFY(!WriteFile(files_.filePath("small.mts"), QByteArray(64, '\x11')).isEmpty());
        // Same bytes as small.mts, so the file name is the only thing that can get this one
        // refused.
        QVERIFY(!WriteFile(files_.filePath("small.bin"), QByteArray(64, '\x11')).isEmpty());
        // WriteFile returns the path, not the content, so this check holds for a file of zero
        // bytes too.
        QVERIFY(!WriteFile(files_.filePath("empty.mts"), {}).isEmpty());
        QVERIFY(!WriteFile(files_.filePath("notes.txt"), "notes").isEmpty());
        QVERIFY(!WriteFile(files_.filePath("small.YP1"), QByteArray(64, '\x02')).isEmpty());
        // Below what any store could hold, above the simulated store's 16,384 bytes.
        QVERIFY(!WriteFile(files_.filePath("big.YP1"), QByteArray(20000, '\x01')).isEmpty());
        // Small enough to get as far as AddFile, which big.YP1 never does; the upload that is cut
        // short needs that.
        QVERIFY(!WriteFile(files_.filePath("plan.YP1"), QByteArray(2000, '\x02')).isEmpty());
        // Nothing ever writes to this pipe, so a command that opened it for reading would hang
        // instead of failing.
        QVERIFY(::mkfifo(QFile::encodeName(files_.filePath("pipe.json")).constData(), 0600) == 0);
        demo_ = DemoState();
        QVERIFY(!demo_.isEmpty());
    }

    // Exit codes in this table: 3 for a port that does not open; 1 for an image that is empty or
    // too large, a file that does not fit and a verification that fails; 2 for the remaining
    // refusals. The message is a fragment looked for in the error text, not the whole line.
    void badInput_data() {
        // The values streamed into a row must follow this column order and these exact types;
        // QFETCH then finds them by name.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("args"); // %PORT%: the modem's port, %DIR%: the test's files
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("memoryKept");

        // The + in the rows binds tighter than <<, so `on` and the command reach the row as one
        // list, not as two columns.
        const QStringList on{"--port", "%PORT%"};
        QTest::newRow("no such port")
            << QStringList() << QStringList{"--port", "/dev/ostrand-no-such-port", "info"} << 3
            << "Порт связи не может быть открыт." << true;
        QTest::newRow("no port stored")
            << QStringList() << QStringList{"info"} << 2 << "порт не задан" << true;
        QTest::newRow("unknown command")
            << QStringList() << on + QStringList{"reboot"} << 2 << "неизвестная команда «reboot»" << true;
        QTest::newRow("unknown option") << QStringList() << on + QStringList{"--colour", "info"} << 2
                                        << "неизвестный ключ «--colour»" << true;
        QTest::newRow("--keep-plans where no file moves")
            << QStringList() << on + QStringList{"--keep-plans", "info"} << 2 << "--keep-plans бывает только"
            << true;
        QTest::newRow("--no-keep-plans where no file moves")
            << QStringList() << on + QStringList{"--no-keep-plans", "info"} << 2
            << "--no-keep-plans бывает только" << true;
        QTest::newRow("--force where nothing is forced")
            << QStringList() << on + QStringList{"--force", "remove", "1"} << 2 << "--force бывает только"
            << true;
        QTest::newRow("empty image") << QStringList() << on + QStringList{"flash", "%DIR%/empty.mts"} << 1
                                     << "пуст - это не прошивка" << true;
        QTest::newRow("image not named as one")
            << QStringList() << on + QStringList{"flash", "%DIR%/small.bin"} << 2 << "не похож на прошивку"
            << true;
        QTest::newRow("a plan compared as an image")
            << QStringList() << on + QStringList{"verify", "%DIR%/big.YP1"} << 2
            << "если это все же прошивка: --force" << true;
        QTest::newRow("file of no known type")
            << QStringList() << on + QStringList{"upload", "%DIR%/notes.txt"} << 2
            << "«Неизвестный тип 0h»; добавить все равно: --force" << true;
        // The simulated panel starts with four files, so the first copy would become №5 and the
        // second collides with it. The refusal comes before either is sent: the memory must stay
        // as it was.
        QTest::newRow("the same file twice")
            << QStringList() << on + QStringList{"upload", "%DIR%/small.YP1", "%DIR%/small.YP1"} << 2
            << "уже есть в пульте (№5" << true;
        // 20000 fits the signed 16-bit range checked further down, so it is the time zone rule
        // that refuses it, not the range.
        QTest::newRow("a time zone no zone has")
            << QStringList() << on + QStringList{"constants", "set", "tz-offset=20000"} << 2
            << "такого часового пояса нет" << true;
        QTest::newRow("image of 64 KiB") << QStringList() << on + QStringList{"flash", "%DIR%/64k.mts"} << 1
                                         << "Файл слишком большой!" << true;
        QTest::newRow("missing file") << QStringList() << on + QStringList{"upload", "%DIR%/none.YP1"} << 2
                                      << "Не удается открыть файл" << true;
        QTest::newRow("file larger than the free space")
            << QStringList() << on + QStringList{"upload", "%DIR%/big.YP1"} << 1
            << "не помещается в память пульта" << true;
        // File 2 exists and 5 does not. One bad number refuses the whole command, so file 2 must
        // still be there afterwards.
        QTest::newRow("number beyond the store") << QStringList() << on + QStringList{"remove", "2", "5"} << 2
                                                 << "файла №5 нет в пульте (файлов: 4)" << true;
        QTest::newRow("number zero") << QStringList() << on + QStringList{"remove", "0"} << 2
                                     << "«0» не номер файла" << true;
        QTest::newRow("erase without --yes")
            << QStringList() << on + QStringList{"erase"} << 2 << "--yes" << true;
        QTest::newRow("unknown key") << QStringList() << on + QStringList{"constants", "set", "colour=red"}
                                     << 2 << "неизвестный ключ «colour»" << true;
        QTest::newRow("key without value")
            << QStringList() << on + QStringList{"constants", "set", "tz-offset"} << 2 << "КЛЮЧ=ЗНАЧЕНИЕ"
            << true;
        QTest::newRow("not a number") << QStringList() << on + QStringList{"constants", "set", "tz-offset=3h"}
                                      << 2 << "«3h» не целое число" << true;
        // 128 is the first value past a signed byte; the next row does the same for 16 bits with
        // -32769, one below the minimum.
        QTest::newRow("correction out of range")
            << QStringList() << on + QStringList{"constants", "set", "correction=128"} << 2
            << "значение 128 вне диапазона -128..127" << true;
        QTest::newRow("offset out of range")
            << QStringList() << on + QStringList{"constants", "set", "tz-offset=-32769"} << 2
            << "вне диапазона -32768..32767" << true;
        QTest::newRow("daylight out of range")
            << QStringList() << on + QStringList{"constants", "set", "daylight=2"} << 2
            << "вне диапазона 0..1" << true;
        // Six characters of "ПУЛЬТ-" and fifteen digits make 21, one over the limit.
        QTest::newRow("identifier too long")
            << QStringList() << on + QStringList{"constants", "set", "identifier=ПУЛЬТ-123456789012345"} << 2
            << "не более 20 символов" << true;
        QTest::newRow("identifier outside Windows-1251")
            << QStringList() << on + QStringList{"constants", "set", "identifier=路口"} << 2 << "символ «路»"
            << true;
        QTest::newRow("plan beyond the store")
            << QStringList() << on + QStringList{"constants", "set", "plan1=5"} << 2
            << "годовой план 1: файла №5 нет в пульте" << true;
        // Unlike №5 in the row above, file №3 exists: it passes the check on the number and fails
        // on its type.
        QTest::newRow("plan that is no annual plan")
            << QStringList() << on + QStringList{"constants", "set", "plan1=3"} << 2
            << "годовой план 1: файл №3 «ПЕРЕКРЕСТОК 14.K0» - не годовой план" << true;
        // Address 32 lies inside the 64-byte image, so the blocks are written before the mismatch
        // shows. This is the one row where the memory may change.
        QTest::newRow("verification fails")
            << QStringList{"--verify-fail", "32"} << on + QStringList{"flash", "%DIR%/small.mts"} << 1
            << "Ошибка верификации записанных данных! — первое расхождение по адресу 32: повторите прошивку"
            << false;
        // A pipe blocks whoever opens it for reading until someone writes: refused before it is opened.
        QTest::newRow("workshop plan that is a pipe")
            << QStringList() << on + QStringList{"run", "%DIR%/pipe.json"} << 2 << "Это не обычный файл."
            << true;
        QTest::newRow("profile that is a pipe")
            << QStringList() << on + QStringList{"diff", "%DIR%/pipe.json"} << 2 << "Это не обычный файл."
            << true;
    }
    // Runs the same command twice against one simulator, as text and with --json, and checks the
    // memory after both, so a write by either run would show.
    void badInput() {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(bool, memoryKept);

        SimProcess sim(SimArgs(simArgs));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run(Filled(args, sim.slavePath(), files_));
        // With --json the same failure is a document too: the same code, its outcome and its line.
        const CliOutput json = cli.run(Filled(args, sim.slavePath(), files_) << "--json");
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == exitCode, o.describe());
        // A port that does not open says why on a second line.
        QVERIFY2(o.errorLines().size() == (exitCode == 3 ? 2 : 1) && o.errText().contains(message),
                 o.describe());
        QVERIFY2(o.out.isEmpty(), o.describe());
        if (memoryKept)
            QCOMPARE(sim.state(), demo_);

        QVERIFY2(json.exitCode == exitCode, json.describe());
        QVERIFY2(json.errorLines().size() == o.errorLines().size(), json.describe());
        QJsonParseError error{};
        // A parse failure or a document that is not an object gives an empty object here, and the
        // checks below then fail on it instead of crashing.
        const QJsonObject doc = QJsonDocument::fromJson(json.out, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, json.describe());
        QVERIFY2(doc.value("error").toString().contains(message), json.describe());
        // A missing outcome also differs from "done", so the test for an empty string is what
        // catches it.
        QVERIFY2(!doc.value("outcome").toString().isEmpty() && doc.value("outcome") != "done",
                 json.describe());
    }

    // Two names of one device would run two jobs on one panel at once: a usage error naming both, before
    // any port is opened.
    void oneDeviceUnderTwoNames_data() {
        QTest::addColumn<QStringList>("names"); // %PORT%: the modem's port, %DIR%: links to it
        QTest::newRow("a link, then its target") << QStringList{"%DIR%/modem", "%PORT%"};
        QTest::newRow("the target, then a by-id link") << QStringList{"%PORT%", "%DIR%/by-id/usb-X-port0"};
        // No placeholders here: the bare name and the full path under /dev have to be recognised
        // as one device without any link to follow.
        QTest::newRow("a kernel name, bare and whole") << QStringList{"/dev/ttyS0", "ttyS0"};
    }
    void oneDeviceUnderTwoNames() {
        QFETCH(QStringList, names);
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("by-id"));
        QVERIFY(QFile::link(sim.slavePath(), dir.filePath("modem")));
        // A relative target is resolved from the link's own directory, by-id, so this leads to the
        // first link and through it to the port: two hops.
        QVERIFY(QFile::link("../modem", dir.filePath("by-id/usb-X-port0")));
        QStringList args;
        // replace() works in place, hence the copy of the const name. The list comes out as
        // --port, first, --port, second, which is why the checks below look at args[1] and
        // args[3].
        for (const QString& name : names)
            args << "--port" << QString(name).replace("%PORT%", sim.slavePath()).replace("%DIR%", dir.path());
        args << "info";
        Cli cli;
        const CliOutput o = cli.run(args);
        const CliOutput json = cli.run(args + QStringList{"--json"});
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 2 && o.oneErrorLine(), o.describe());
        QVERIFY2(o.errText().contains(args[1]) && o.errText().contains(args[3]), o.describe());
        QVERIFY2(json.exitCode == 2, json.describe());
        const QString error = json.json().object()["error"].toString();
        QVERIFY2(error.contains(args[1]) && error.contains(args[3]), json.describe());
        // The modem polls only while its port is open.
        QCOMPARE(sim.stats()["polls"].toInt(), 0);
    }

    // Another program holds the port (QSerialPort's lock file keeps a second opener out): the job ends at
    // once, and the probe does not offer the port.
    void portHeldByAnotherProgram() {
        SimProcess sim(SimArgs());
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        // Declared after the simulator, so it is destroyed first; until then it keeps the port
        // open through both runs below.
        QSerialPort holder;
        holder.setPortName(sim.slavePath());
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        Cli cli;
        const CliOutput o = cli.run({"--port", sim.slavePath(), "--json", "info"});
        QVERIFY2(o.exitCode == 3, o.describe());
        QVERIFY2(o.errorLines().size() == 2 && o.errorLines()[0].contains("Порт связи не может быть открыт."),
                 o.describe());
        QVERIFY2(o.errorLines()[1].contains("занят"), o.describe());
        QCOMPARE(o.json().object()["outcome"].toString(), "port-unavailable");
        QVERIFY(o.json().object()["reason"].toString().contains("занят"));
        // A port in use is left out of the list, but that is no failure: the exit code stays 0 and
        // the output is empty.
        const CliOutput probe = cli.run({"--port", sim.slavePath(), "ports"});
        QVERIFY2(probe.exitCode == 0 && probe.out.isEmpty(), probe.describe());
    }

    // A modem that falls silent in the middle of a flash or an upload: the line says what the panel may now
    // hold, the file by its name.
    void cutShortSaysWhatThePanelMayHold_data() {
        // Text, because it goes straight to --silent-after. The 7 are the count, four file rows,
        // the free space and the constants. The flash adds two, 7 + 2 = 9; the upload adds five, 7
        // + 5 = 12. A change in how many commands a job sends moves the cut, and these numbers
        // must follow.
        QTest::addColumn<QString>("silentAfter"); // commands: the first reading takes 7
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // The read that confirms the panel, then one block written.
        QTest::newRow("flash") << "9" << QStringList{"--no-backup", "flash", "%DIR%/small.mts"}
                               << "Модем не подключен! — " + Texts::FirmwareMayBePartial() + ".";
        // The read that confirms the panel, the count and the free space, AddFile and the count that
        // confirms it.
        QTest::newRow("upload")
            << "12" << QStringList{"upload", "%DIR%/plan.YP1"}
            << "Модем не подключен! — файл «%DIR%/plan.YP1» мог быть записан не полностью";
    }
    void cutShortSaysWhatThePanelMayHold() {
        QFETCH(QString, silentAfter);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        SimProcess sim(SimArgs({"--silent-after", silentAfter}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run(Filled(QStringList{"--port", "%PORT%"} + args, sim.slavePath(), files_));
        QCOMPARE(sim.stop(), 0);
        QVERIFY2(o.exitCode == 4, o.describe());
        // The message holds %DIR% as well and needs the same directory that Filled put into the
        // arguments, or the file name would not match.
        QVERIFY2(o.oneErrorLine() && o.errText().contains(message.replace("%DIR%", files_.path())),
                 o.describe());
    }

    // The usage line names every command the help lists.
    void noCommandNamesEveryCommand() {
        Cli cli;
        const CliOutput help = cli.run({"--help"});
        QVERIFY2(help.exitCode == 0, help.describe());
        QStringList commands;
        // Takes lines indented by exactly two spaces that start with a lower-case word: "  info"
        // gives "info", while "  --yes" or a deeper indent gives nothing. A command listed on
        // several lines is kept once.
        static const QRegularExpression command(QStringLiteral("^  ([a-z]+)( |$)"));
        for (const QString& line : QString::fromUtf8(help.out).split(u'\n'))
            if (const QRegularExpressionMatch m = command.match(line);
                m.hasMatch() && !commands.contains(m.captured(1)))
                commands << m.captured(1);
        // Without this, a change in the help's layout could leave the list empty and the loop
        // below would pass having checked nothing.
        QVERIFY2(commands.contains("info") && commands.contains("run"), qPrintable(commands.join(' ')));
        const CliOutput o = cli.run({});
        QVERIFY2(o.exitCode == 2 && o.oneErrorLine(), o.describe());
        // The name must stand between delimiters, so "run" inside a longer word does not count.
        // The names are plain letters and need no escaping in the pattern.
        for (const QString& c : commands)
            QVERIFY2(o.errText().contains(QRegularExpression(QStringLiteral("[ (]%1[ ,)]").arg(c))),
                     qPrintable(c + QStringLiteral(": ") + o.errText()));
    }

    // A modem that never polls: the watchdog's ten seconds end the run.
    void modemThatStopsPolling() {
        // Zero silences the modem before its first command, so even the opening read gets no
        // answer.
        SimProcess sim(SimArgs({"--silent-after", "0"}));
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        Cli cli;
        const CliOutput o = cli.run({"--port", sim.slavePath(), "info"});
        QVERIFY2(o.exitCode == 4, o.describe());
        QVERIFY2(o.oneErrorLine() && o.errText().contains("Модем не подключен!"), o.describe());
        QVERIFY(o.out.isEmpty());
    }
};

// Needs no display: the tests run on a QCoreApplication. The .moc is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstCliErrors)
#include "tst_cli_errors.moc"
