// What a replayed modem makes of a trace: the modem's bytes in order, each with the host's open and the host
// frames it waits for and the gap it keeps; bytes the host read together go out together. And the options
// that would make a replay another conversation are refused.
#include "sim/replay_script.h"
#include "sim/sim_options.h"

#include <QTest>

namespace {

// A trace as the configurator writes it, from the lines after the header.
ReplayScript Script(const QByteArray& lines) {
    QString error;
    const auto records = ParseTrace(TraceHeader() + lines, &error);
    if (!records)
        qFatal("bad trace in the test: %s", qPrintable(error));
    return BuildReplayScript(*records);
}

ReplayStep Step(int open, int hostFrames, ReplayStep::After after, std::int64_t gap, const QByteArray& hex) {
    ReplayStep s;
    s.open = open;
    s.hostFrames = hostFrames;
    s.after = after;
    s.gapMicros = gap;
    s.bytes = QByteArray::fromHex(hex);
    return s;
}

} // namespace

char* toString(const ReplayStep& s) {
    return qstrdup(
        QStringLiteral("open %1, after %2 host frames, %3 us after %4: %5%6")
            .arg(s.open)
            .arg(s.hostFrames)
            .arg(s.gapMicros)
            .arg(int(s.after))
            .arg(QString::fromLatin1(s.bytes.toHex(' ')), s.hangUp ? QStringLiteral(" hang-up") : QString())
            .toUtf8()
            .constData());
}

class TstReplayScript : public QObject {
    Q_OBJECT
private slots:
    void stepsWaitForWhatCameBefore();
    void reopenedPortAndLostDevice();
    void replayOptions_data();
    void replayOptions();
};

void TstReplayScript::stepsWaitForWhatCameBefore() {
    using A = ReplayStep::After;
    const ReplayScript s = Script("* 100 open /dev/ttyUSB0\n"
                                  "< 1600 5C 59 54 57 01 00 9E Poll\n"
                                  "< 21600 5C 59 54 57 01 00 9E Poll\n"
                                  "> 21650 5C 59 54 57 01 10 8E GetFileCount\n"
                                  "< 21800 13 A7 damaged\n"
                                  "< 21800 5C 59 54 57 02 10 04 89 GetFileCount\n"
                                  "< 21800 5C 59 54 57 01 00 9E Poll\n"
                                  "> 21900 5C 59 54 57 02 11 00 8C GetFileInfo\n"
                                  "> 21950 5C 59 54 57 02 11 00 8C GetFileInfo\n"
                                  "< 42000 5C 59 54 57 01 00 9E Poll\n");
    const QList<ReplayStep> expected{
        Step(1, 0, A::Open, 1500, "5C59545701009E"),
        Step(1, 0, A::Step, 20000, "5C59545701009E"),
        // Noise, a reply and a Poll read in one go leave in one write, 150 us after the command.
        Step(1, 1, A::HostFrame, 150,
             "13A7"
             "5C595457021004 89"
             "5C59545701009E"),
        Step(1, 3, A::HostFrame, 20050, "5C59545701009E"),
    };
    QCOMPARE(s.steps, expected);
    QCOMPARE(s.hostFrames, (QList<QByteArray>{QByteArray::fromHex("5C595457011 08E"),
                                              QByteArray::fromHex("5C595457021100 8C"),
                                              QByteArray::fromHex("5C595457021100 8C")}));
}

void TstReplayScript::reopenedPortAndLostDevice() {
    using A = ReplayStep::After;
    const ReplayScript s = Script("* 0 open /dev/ttyUSB0\n"
                                  "< 10 5C 59 54 57 01 00 9E Poll\n"
                                  "* 50 close\n"
                                  "* 9000 open /dev/ttyUSB0\n"
                                  "< 9300 5C 59 54 57 01 00 9E Poll\n"
                                  "< 9300 5C 59 54 57 01 00 9E Poll\n"
                                  "* 9400 lost\n");
    ReplayStep hangUp = Step(2, 0, A::Step, 100, "");
    hangUp.hangUp = true;
    // A chunk read after the second open waits for the second open, and its gap counts from it.
    QCOMPARE(s.steps, (QList<ReplayStep>{Step(1, 0, A::Open, 10, "5C59545701009E"),
                                         Step(2, 0, A::Open, 300,
                                              "5C59545701009E"
                                              "5C59545701009E"),
                                         hangUp}));
}

void TstReplayScript::replayOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::newRow("replay") << QStringList{"--replay", "t.trace", "--stats", "s.json", "--state", "x"}
                            << QString();
    QTest::newRow("replay, fast") << QStringList{"--replay", "t.trace", "--replay-fast"} << QString();
    QTest::newRow("fast alone") << QStringList{"--replay-fast"}
                                << QStringLiteral("--replay-fast needs --replay");
    for (const QStringList& fault : {QStringList{"--drop", "0.1"}, QStringList{"--stall", "0.1"},
                                     QStringList{"--pileup", "0.1"}, QStringList{"--verify-constants-fail"},
                                     QStringList{"--pace", "1000000"}, QStringList{"--files", "3"}})
        QTest::newRow(qPrintable(QStringLiteral("replay with ") + fault.first()))
            << (QStringList{"--replay", "t.trace"} + fault)
            << QStringLiteral("--replay takes no fault, pacing or panel options");
}

void TstReplayScript::replayOptions() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QString why;
    const std::optional<SimOptions> o = ParseSimOptions(args, &why);
    QCOMPARE(why, error);
    QCOMPARE(o.has_value(), error.isEmpty());
    if (o)
        QCOMPARE(o->replay, QStringLiteral("t.trace"));
}

QTEST_GUILESS_MAIN(TstReplayScript)
#include "tst_replay_script.moc"
