// Traces on a real line: the port's tap sees both directions through a pseudo-terminal, and a session
// recorded against a faulty simulated modem, played back by modem-sim --replay to a fresh engine, ends the
// same way with the same log and the host sending exactly the frames it sent before.
#include "engine/engine_thread.h"
#include "port/comm32.h"
#include "sim/pseudo_terminal.h"
#include "support/run_until.h"
#include "support/sim_process.h"
#include "support/wire.h"
#include "texts/service_texts.h"
#include "trace/trace_format.h"
#include "trace/traffic_trace.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QByteArray Poll = QByteArray::fromHex("5C59545701009E");
constexpr int JobTimeoutMs = 60000;

// What a session showed of itself, up to the end of its second job.
struct Session {
    QStringList log;
    QList<JobEnd> ends;
};

// The session both runs share: the reading at the modem's first poll, then a constants save (which the
// modem refuses to verify). `tracePath` empty: no trace.
Session RunSession(const QString& port, const QString& tracePath) {
    Session s;
    EngineThread engine;
    QObject context;
    QObject::connect(engine.reports(), &EngineReports::logLine, &context, [&](const QString& line) {
        if (s.ends.size() < 2)
            s.log << line;
    });
    QObject::connect(engine.reports(), &EngineReports::jobEnded, &context,
                     [&](const JobResult& r) { s.ends << r.end; });
    if (!tracePath.isEmpty()) {
        QString error;
        std::unique_ptr<TrafficTrace> trace = TrafficTrace::Open(tracePath, &error);
        if (!trace)
            qFatal("cannot write the trace: %s", qPrintable(error));
        engine.Call(
            [t = trace.release()](LinkEngine& e) { e.SetTrafficTap(std::unique_ptr<TrafficTap>(t)); });
    }
    engine.Call([&](LinkEngine& e) { e.session().Submit(JobRequest::Connect(), port); });
    if (!RunUntil([&] { return !s.ends.isEmpty(); }, JobTimeoutMs))
        return s;
    ConstantsValues values;
    values.Identifier = QStringLiteral("REPLAY");
    values.Correction = -3;
    values.TimeZoneOffset = 180;
    values.Plan1 = 1;
    values.Plan2 = 255;
    engine.Call([&](LinkEngine& e) { e.session().Submit(JobRequest::SaveConstants(values), port); });
    RunUntil([&] { return s.ends.size() >= 2; }, JobTimeoutMs);
    return s;
}

QStringList WithoutPort(QStringList log, const QString& port) {
    return log.replaceInStrings(port, QStringLiteral("PORT"));
}

} // namespace

class TstTraceReplay : public QObject {
    Q_OBJECT
private slots:
    void portTapSeesBothDirections();
    void faultySessionReplaysToTheSameEnd();
    void replayPollsAHostThatIsLate();
    void replayRefusesWhatItCannotRead_data();
    void replayRefusesWhatItCannotRead();
};

// Through TComm32 itself: a frame read in two pieces comes out as one line, a frame read with another in
// one chunk as two, the frame written as one; the open, the adapter's loss and the close in their places.
void TstTraceReplay::portTapSeesBothDirections() {
    PseudoTerminal modem;
    QVERIFY2(modem.IsValid(), qPrintable(modem.ErrorString()));
    const QString device = QFileInfo(modem.SlavePath()).canonicalFilePath();
    QByteArray text;
    auto buffer = std::make_unique<QBuffer>(&text);
    QVERIFY(buffer->open(QIODevice::WriteOnly));
    TrafficTrace trace(std::move(buffer));
    const QByteArray reply = Frame(0x10, QByteArray::fromHex("02"));
    const QByteArray request = Frame(0x10);
    {
        TComm32 port;
        port.Tap = &trace;
        port.CommPort = modem.SlavePath();
        port.BaudRate = 1000000;
        port.Parity = pOdd;
        port.Open();
        qsizetype received = 0;
        port.OnReceiveData = [&](const std::uint8_t*, std::uint16_t n) { received += n; };
        QVERIFY(modem.Send(Poll.left(3)));
        QVERIFY(RunUntil([&] { return received == 3; }, 5000));
        QVERIFY(modem.Send(Poll.mid(3) + reply));
        QVERIFY(RunUntil([&] { return received == Poll.size() + reply.size(); }, 5000));
        QVERIFY(port.Write(reinterpret_cast<const std::uint8_t*>(request.constData()),
                           std::uint16_t(request.size())));
        QCOMPARE(modem.DrainBlocking(request.size(), 5000), request);
        modem.HangUp();
        QVERIFY(RunUntil([&] { return port.DeviceLost(); }, 5000));
        port.Close();
    }
    trace.Flush();
    QString error;
    const auto records = ParseTrace(text, &error);
    QVERIFY2(records, qPrintable(error));
    QList<TraceRecord::Kind> kinds;
    QList<QByteArray> bytes;
    for (const TraceRecord& r : *records) {
        kinds << r.kind;
        bytes << r.bytes;
    }
    using K = TraceRecord::Kind;
    QCOMPARE(kinds, (QList<K>{K::Open, K::Frame, K::Frame, K::Frame, K::Lost, K::Close}));
    QCOMPARE(records->at(0).device, device);
    QCOMPARE(bytes.mid(1, 3), (QList<QByteArray>{Poll, reply, request}));
    QCOMPARE(records->at(1).direction, TraceDirection::ModemToHost);
    QCOMPARE(records->at(2).direction, TraceDirection::ModemToHost);
    QCOMPARE(records->at(3).direction, TraceDirection::HostToModem);
    // The Poll's line carries the time of its second piece: the reply came with it.
    QCOMPARE(records->at(1).micros, records->at(2).micros);
}

void TstTraceReplay::faultySessionReplaysToTheSameEnd() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tracePath = dir.filePath(QStringLiteral("session.trace"));

    SimProcess faulty({"--seed", "7", "--drop", "0.15", "--corrupt", "0.15", "--noise", "0.1",
                       "--verify-constants-fail", "--poll-ms", "20"});
    QVERIFY2(faulty.start(), qPrintable(faulty.error()));
    const Session recorded = RunSession(faulty.slavePath(), tracePath);
    faulty.stop();
    QCOMPARE(recorded.ends, (QList<JobEnd>{JobEnd::Done, JobEnd::VerifyFailed}));

    // The faults are in the trace: damaged bytes, and host frames sent more than once.
    QString error;
    const auto records = ReadTraceFile(tracePath, &error);
    QVERIFY2(records, qPrintable(error));
    int damaged = 0;
    QList<QByteArray> hostFrames;
    for (const TraceRecord& r : *records) {
        damaged += r.kind == TraceRecord::Kind::Damaged ? 1 : 0;
        if (r.direction == TraceDirection::HostToModem)
            hostFrames << r.bytes;
    }
    QVERIFY2(damaged > 0, "the modem damaged nothing: no fault to replay");
    QVERIFY2(QSet<QByteArray>(hostFrames.begin(), hostFrames.end()).size() < hostFrames.size(),
             "no frame was sent again: no lost reply to replay");

    SimProcess replay({"--replay", tracePath});
    QVERIFY2(replay.start(), qPrintable(replay.error()));
    const Session replayed = RunSession(replay.slavePath(), {});
    QCOMPARE(replay.stop(), 0);

    QCOMPARE(replayed.ends, recorded.ends);
    QCOMPARE(WithoutPort(replayed.log, replay.slavePath()), WithoutPort(recorded.log, faulty.slavePath()));
    const QJsonObject stats = replay.stats();
    QVERIFY2(stats.value("host_frames_not_as_traced").toInt(-1) == 0, replay.errorOutput().constData());
    QCOMPARE(stats.value("host_frames").toInt(), stats.value("host_frames_traced").toInt());
    QCOMPARE(stats.value("replay_steps_sent").toInt(), stats.value("replay_steps").toInt());
}

QTEST_GUILESS_MAIN(TstTraceReplay)
// A trace that is no file, never ends, or names a time no clock reaches is refused at once with a line,
// before any pseudo-terminal is served.
// A host that takes longer between two jobs than it did when the trace was recorded misses the poll that got
// its next frame going; the replayed modem polls again, as a real one would, instead of falling silent, and
// the host's frames are still the traced ones.
void TstTraceReplay::replayPollsAHostThatIsLate() {
    QTemporaryDir dir;
    const QString path = dir.filePath("late.trace");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TraceHeader() + "* 0 open /dev/pts/1\n"
                               "< 1000 5C 59 54 57 01 00 9E Poll\n"
                               "> 2000 5C 59 54 57 01 10 8E GetFileCount\n"
                               "< 3000 5C 59 54 57 02 10 04 89 GetFileCount\n"
                               "* 4000 close\n");
    file.close();
    SimProcess replay({"--replay", path});
    QVERIFY2(replay.start(), qPrintable(replay.error()));
    const int fd = ::open(QFile::encodeName(replay.slavePath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    termios raw{};
    QVERIFY(::tcgetattr(fd, &raw) == 0);
    ::cfmakeraw(&raw);
    QVERIFY(::tcsetattr(fd, TCSANOW, &raw) == 0);
    // Everything the modem sends within `ms`.
    const auto readFor = [fd](int ms) {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        for (qint64 left = ms; left > 0; left = ms - timer.elapsed()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
        }
        return got;
    };
    // The traced poll, then the host stays quiet far longer than the trace's millisecond: more polls.
    const QByteArray waiting = readFor(300);
    QVERIFY2(waiting.startsWith(Poll) && waiting.count(Poll) >= 3, waiting.toHex(' ').constData());
    const QByteArray request = QByteArray::fromHex("5C59545701108E");
    QCOMPARE(::write(fd, request.constData(), size_t(request.size())), ssize_t(request.size()));
    QVERIFY(readFor(300).endsWith(QByteArray::fromHex("5C59545702100489")));
    ::close(fd);
    QCOMPARE(replay.stop(), 0);
    const QJsonObject stats = replay.stats();
    QCOMPARE(stats.value("host_frames_not_as_traced").toInt(-1), 0);
    QCOMPARE(stats.value("replay_steps_sent").toInt(), stats.value("replay_steps").toInt());
}

void TstTraceReplay::replayRefusesWhatItCannotRead_data() {
    QTest::addColumn<QString>("trace"); // %DIR%: a folder with "pipe", a named pipe, and "far.trace"
    QTest::addColumn<QString>("reason");
    QTest::newRow("endless device") << "/dev/zero" << Texts::NotRegularFile();
    QTest::newRow("named pipe") << "%DIR%/pipe" << Texts::NotRegularFile();
    QTest::newRow("time near 2^63") << "%DIR%/far.trace"
                                    << "is beyond a century";
}

void TstTraceReplay::replayRefusesWhatItCannotRead() {
    QFETCH(QString, trace);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600) == 0);
    QFile far(dir.filePath("far.trace"));
    QVERIFY(far.open(QIODevice::WriteOnly));
    far.write(TraceHeader() + "* 0 open /dev/pts/1\n< 9223372036854775000 5C 59 54 57 01 00 9E Poll\n");
    far.close();
    QProcess sim;
    sim.start(qEnvironmentVariable("MODEM_SIM"), {"--replay", QString(trace).replace("%DIR%", dir.path())});
    QVERIFY2(sim.waitForFinished(30000), "the replay did not refuse the trace: it waits or reads on");
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    const QString err = QString::fromUtf8(sim.readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("modem-sim: the trace ")) && err.contains(reason),
             qPrintable(err));
    QVERIFY(sim.readAllStandardOutput().isEmpty());
}

#include "tst_trace_replay.moc"
