// `ostrand-cli ports` and `ports --watch` on adapters plugged and pulled in udev's mock: what each port is
// and the name to use, and every port that comes or goes, in order, until a signal ends the watch.
#include "cli_process.h"
#include "port/mock_adapters.h"
#include "sim/pseudo_terminal.h"
#include "texts/cli_texts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <csignal>

namespace {

// Runs the command-line program as a child process and compares its output with the labels and
// stable paths fixed here. The listing and watch tests plug a mock adapter before starting the
// program, then read its stdout as whole lines or as JSON. The watch test also changes the
// adapters while the program runs, waiting for its output after each change so that the order of
// events is certain. The usage tests need no adapter and check the refusal alone.
const QString FtdiLabel = QStringLiteral("FTDI FT232R USB UART (A10K3Z) — ttyUSB0");
const QString FtdiById = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0");
const QString CpLabel = QStringLiteral("Silicon Labs CP2102 USB to UART Bridge Controller (0001) — ttyUSB1");
const QString CpById =
    QStringLiteral("/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0");

// Output ending in a newline splits into one empty piece too many, which is dropped: "a\nb\n"
// gives 2 lines and an empty buffer gives 0. An unfinished last line still counts.
QList<QByteArray> Lines(const QByteArray& out) {
    QList<QByteArray> lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Qt Test runs the private slots as tests, initTestCase first; a slot ending in _data supplies the
// rows for its namesake.
class TstCliPorts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A failure here makes Qt Test skip the remaining tests.
        QVERIFY2(MockAdapters::Preloaded(), "run under CTest, which preloads libumockdev-preload");
    }

    // An adapter the probe opens is printed with its label and stable name, and described in the JSON.
    void portsDescribesAdapters() {
        // Declared before the mock, so it is destroyed after it.
        PseudoTerminal line;
        MockAdapters mock;
        mock.Plug("ftdi-ft232r.umockdev", "ttyUSB0", line.SlavePath());
        Cli cli;
        const CliOutput text = cli.run({"ports"});
        QVERIFY2(text.exitCode == 0, text.describe());
        const QString expected = FtdiLabel + QStringLiteral("  ") + FtdiById;
        // The match is on a whole line, so extra text around the label and path fails.
        QVERIFY2(QString::fromUtf8(text.out).split(u'\n').contains(expected), text.describe());

        const CliOutput json = cli.run({"--json", "ports"});
        QVERIFY2(json.exitCode == 0, json.describe());
        const QJsonObject doc = json.json().object();
        QVERIFY(doc["ports"].toArray().contains(FtdiById));
        QJsonObject described;
        // If no entry has this port, the object stays empty and the comparison below fails.
        for (const QJsonValue& v : doc["details"].toArray()) {
            if (v["port"] == FtdiById)
                described = v.toObject();
        }
        // Whole objects are compared, so a missing or an additional key fails too. The ids are
        // strings, which keeps the leading zero of 0403.
        QCOMPARE(described, (QJsonObject{{"port", FtdiById},
                                         {"name", "ttyUSB0"},
                                         {"device", "/dev/ttyUSB0"},
                                         {"stable_path", FtdiById},
                                         {"vendor_id", "0403"},
                                         {"product_id", "6001"},
                                         {"serial", "A10K3Z"},
                                         {"label", FtdiLabel}}));
    }

    void watchPrintsEveryChangeInOrder_data() {
        QTest::addColumn<bool>("json");
        QTest::addColumn<int>("stopSignal");
        QTest::addColumn<int>("exitCode");
        // SIGINT is 2 and SIGTERM is 15, hence 128 + 2 = 130 and 128 + 15 = 143.
        QTest::newRow("JSON, Ctrl+C") << true << int(SIGINT) << 130;
        QTest::newRow("text, SIGTERM") << false << int(SIGTERM) << 143;
    }

    // The adapter already there comes first, then one plugged in, then the first pulled out; a signal ends
    // the watch cleanly with 128 + its number.
    void watchPrintsEveryChangeInOrder() {
        QFETCH(bool, json);
        QFETCH(int, stopSignal);
        QFETCH(int, exitCode);
        MockAdapters mock;
        const MockAdapter ftdi = mock.Plug("ftdi-ft232r.umockdev");
        Cli cli;
        QProcess* watch =
            cli.start(json ? QStringList{"ports", "--watch", "--json"} : QStringList{"ports", "--watch"});
        QByteArray out, err;
        const QByteArray ready = Texts::WatchingPorts().toUtf8();
        // The macro evaluates its expression repeatedly; reading drains the pipe, so each pass
        // must append to what came before. Plugging the second adapter before this message could
        // make it part of the initial listing instead of a change.
        QTRY_VERIFY_WITH_TIMEOUT((err += watch->readAllStandardError()).contains(ready), 10000);

        mock.Plug("cp2102.umockdev");
        // Two lines: the adapter present from the start and the new one. Both must be out before
        // the unplug.
        QTRY_COMPARE_WITH_TIMEOUT(Lines(out += watch->readAllStandardOutput()).size(), 2, 10000);
        mock.Unplug(ftdi);
        // The removal must be read before the signal, or the watch could end without reporting it.
        QTRY_COMPARE_WITH_TIMEOUT(Lines(out += watch->readAllStandardOutput()).size(), 3, 10000);
        // QProcess::terminate() would send SIGTERM only, and one row needs SIGINT.
        QVERIFY(::kill(pid_t(watch->processId()), stopSignal) == 0);
        const CliOutput o = cli.finish();
        // Output from the program's last moments counts too, so an extra line on exit fails the
        // checks below.
        out += o.out;
        QVERIFY2(o.exitCode == exitCode, o.describe());

        const QList<QByteArray> lines = Lines(out);
        if (!json) {
            QCOMPARE(lines, (QList<QByteArray>{Texts::PortAppeared(FtdiLabel, FtdiById).toUtf8(),
                                               Texts::PortAppeared(CpLabel, CpById).toUtf8(),
                                               Texts::PortDisappeared(FtdiLabel, FtdiById).toUtf8()}));
            return;
        }
        // QCOMPARE returns on failure, so the loop never indexes past the end.
        QCOMPARE(lines.size(), 3);
        // The removal is expected with the same name, serial and label as the arrival.
        const struct {
            const char* event;
            QString port;
            const char* name;
            const char* serial;
            QString label;
        } expected[] = {{"add", FtdiById, "ttyUSB0", "A10K3Z", FtdiLabel},
                        {"add", CpById, "ttyUSB1", "0001", CpLabel},
                        {"remove", FtdiById, "ttyUSB0", "A10K3Z", FtdiLabel}};
        for (int i = 0; i < 3; ++i) {
            QJsonParseError error;
            const QJsonObject line = QJsonDocument::fromJson(lines[i], &error).object();
            // Each line must parse as a complete document by itself; a line that does not is shown
            // as the failure message.
            QVERIFY2(error.error == QJsonParseError::NoError, lines[i]);
            QCOMPARE(line["event"].toString(), expected[i].event);
            QCOMPARE(line["port"].toString(), expected[i].port);
            QCOMPARE(line["stable_path"].toString(), expected[i].port);
            QCOMPARE(line["name"].toString(), expected[i].name);
            QCOMPARE(line["serial"].toString(), expected[i].serial);
            QCOMPARE(line["label"].toString(), expected[i].label);
        }
    }

    void watchUsageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("another command") << QStringList{"--watch", "info"} << Texts::WatchOnlyWithPorts();
        // A command that takes arguments of its own must refuse the option as well, even when it
        // comes last.
        QTest::newRow("constants set")
            << QStringList{"constants", "set", "daylight=1", "--watch"} << Texts::WatchOnlyWithPorts();
        QTest::newRow("with --port") << QStringList{"--port", "/dev/ttyUSB0", "ports", "--watch"}
                                     << Texts::WatchTakesNoPort();
    }

    void watchUsageErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Cli cli;
        const CliOutput o = cli.run(args);
        // The refusal is a single error line with exit code 2, and stdout stays empty for scripts
        // that read it.
        QVERIFY2(o.exitCode == 2 && o.oneErrorLine() && o.errText().contains(message), o.describe());
        QVERIFY(o.out.isEmpty());
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstCliPorts)
#include "tst_cli_ports.moc"
