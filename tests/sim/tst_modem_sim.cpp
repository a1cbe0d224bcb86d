// The modem-sim program through its pseudo-terminal, with this test as the host.
#include "sim/panel_device.h"
#include "sim/pseudo_terminal.h"
#include "support/sim_process.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "support/wire.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const QByteArray Poll = QByteArray::fromHex("5C59545701009E");

// Every intact frame in a stretch of received bytes, keyed by where it starts.
QList<QPair<qsizetype, QByteArray>> IntactFrames(const QByteArray& bytes) {
    QList<QPair<qsizetype, QByteArray>> frames;
    for (qsizetype at = bytes.indexOf("\x5C\x59\x54\x57"); at >= 0 && bytes.size() - at > 5;
         at = bytes.indexOf("\x5C\x59\x54\x57", at + 1)) {
        const QByteArray f = bytes.mid(at, std::uint8_t(bytes[at + 4]) + 6);
        if (f.size() >= 7 && Frame(std::uint8_t(f[5]), f.mid(6, f.size() - 7)) == f)
            frames.append({at, f});
    }
    return frames;
}

// A stored file's header: type 2, the name, 4 bytes of data.
const QByteArray FileHeader = QByteArray::fromHex("0200 1000 05") + "A.YP1" + QByteArray::fromHex("0400");

// How often `what` occurs in the trace after the last line holding `mark`; -1 without such a line.
qsizetype CountAfterLast(const QByteArray& trace, const QByteArray& mark, const QByteArray& what) {
    const qsizetype at = trace.lastIndexOf(mark);
    return at < 0 ? -1 : trace.mid(at).count(what);
}

QByteArray ConstantsOf(const PanelDevice& panel) {
    return QByteArray(reinterpret_cast<const char*>(panel.constants().data()), PanelDevice::ConstantsSize);
}

// A whole constants block that names the panel `identifier` (Windows-1251, at most 20 bytes).
QByteArray ConstantsNamed(const QString& identifier) {
    const QByteArray id = ToWin1251(identifier);
    return (char(id.size()) + id + QByteArray(27, 0)).left(27);
}

QJsonObject ReadJsonFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// The time a trace line was written, in ms from the modem's start.
double TraceTime(const QByteArray& line) {
    return line.simplified().split(' ').first().toDouble();
}

// How long the line stayed silent after the nth cable move (from 1): from the move to the next frame the
// modem sent, which must come after the new panel was connected. -1 when a frame went out in the gap or
// none came after it.
double SilenceAfterMove(const QByteArray& trace, int nth) {
    double movedAt = -1;
    bool connected = false;
    int moves = 0;
    for (const QByteArray& line : trace.split('\n')) {
        if (line.contains("cable moved") && ++moves == nth) {
            movedAt = TraceTime(line);
        } else if (movedAt < 0) {
            continue;
        } else if (line.contains("cable connected")) {
            connected = true;
        } else if (line.contains("-> host")) {
            return connected ? TraceTime(line) - movedAt : -1;
        }
    }
    return -1;
}

// The host's end of the line, with plain POSIX calls.
class PtyHost {
public:
    ~PtyHost() { close(); }

    // raw: the host sets the line up itself, as a serial port does; otherwise it takes it as it is.
    bool open(const QString& path, bool raw = true) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (!raw)
            return fd_ >= 0;
        termios t{};
        if (fd_ < 0 || tcgetattr(fd_, &t) != 0)
            return false;
        cfmakeraw(&t);
        return tcsetattr(fd_, TCSANOW, &t) == 0;
    }

    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        buf_.clear();
        received_.clear();
    }

    // Every byte read since open(), whatever the reads made of it.
    const QByteArray& received() const { return received_; }

    // Bytes already waiting, read without waiting.
    QByteArray readNow() {
        char b[4096];
        const ssize_t n = ::read(fd_, b, sizeof b);
        return n > 0 ? QByteArray(b, n) : QByteArray();
    }

    // The next intact frame of this type; frames before it are passed over. Empty on timeout or hang-up.
    QByteArray waitFrame(std::uint8_t type, int timeoutMs = 5000) {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (qsizetype at = buf_.indexOf(QByteArray::fromHex("5C595457"));
                 at >= 0 && buf_.size() - at > 5;
                 at = buf_.indexOf(QByteArray::fromHex("5C595457"), at + 1)) {
                const qsizetype size = std::uint8_t(buf_[at + 4]) + 6;
                if (buf_.size() - at < size)
                    break;
                const QByteArray f = buf_.mid(at, size);
                if (Frame(std::uint8_t(f[5]), f.mid(6, size - 7)) != f)
                    continue;
                buf_.remove(0, at + size);
                if (std::uint8_t(f[5]) == type)
                    return f;
                at = -1; // the buffer moved: search again from its start
            }
            if (!fill(deadline))
                return {};
        }
    }

    // Forgets what has come so far, read or not: it left the modem before a moment the test waited for.
    void discardPending() {
        buf_.clear();
        while (!readNow().isEmpty()) {
        }
    }

    bool send(const QByteArray& bytes) {
        return ::write(fd_, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    }

    // Answers the next Poll with the request and returns the reply of its type.
    QByteArray ask(const QByteArray& request) {
        if (waitFrame(0x00).isEmpty() || !send(request))
            return {};
        return waitFrame(std::uint8_t(request[5]));
    }

    // At least n bytes as they arrived, whatever they hold; fewer on timeout.
    QByteArray readRaw(qsizetype n, int timeoutMs = 5000) {
        const QDeadlineTimer deadline(timeoutMs);
        while (buf_.size() < n && fill(deadline)) {
        }
        return std::exchange(buf_, {});
    }

    // True once the line has hung up (the modem closed its end).
    bool waitHangup(int timeoutMs = 5000) {
        const QDeadlineTimer deadline(timeoutMs);
        while (fill(deadline)) {
        }
        return !deadline.hasExpired();
    }

private:
    // Waits for more bytes. False on timeout or hang-up.
    bool fill(const QDeadlineTimer& deadline) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(std::max<qint64>(deadline.remainingTime(), 0))) <= 0)
            return false;
        char b[4096];
        const ssize_t n = ::read(fd_, b, sizeof b);
        if (n <= 0)
            return (p.revents & POLLHUP) == 0 && n < 0 && errno == EAGAIN;
        buf_.append(b, n);
        received_.append(b, n);
        return true;
    }

    int fd_ = -1;
    QByteArray buf_;
    QByteArray received_;
};

} // namespace

class TestModemSim : public QObject {
    Q_OBJECT
private slots:
    void answersThroughItsLink() {
        QTemporaryDir dir;
        const QString link = dir.filePath("modem");
        SimProcess sim({"--link", link});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QCOMPARE(QFileInfo(link).symLinkTarget(), sim.slavePath());

        PtyHost host;
        QVERIFY(host.open(link));
        QCOMPARE(host.ask(Frame(0x10)), Frame(0x10, QByteArray(1, 4)));
        QCOMPARE(host.ask(Frame(0x12)).size(), 9);
        host.close();

        QCOMPARE(sim.stop(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
        const QJsonObject stats = sim.stats();
        QCOMPARE(stats["commands"].toObject()["GetFileCount"].toInt(), 1);
        QCOMPARE(stats["commandsTotal"].toInt(), 2);
        QVERIFY(stats["turnaroundMicros"].toObject()["count"].toInt() >= 2);
        QVERIFY(stats["polls"].toInt() >= 2);
    }

    void pollsOnlyWhileTheHostHasThePortOpen() {
        SimProcess sim({"--trace", "--poll-ms", "1"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        QVERIFY(!sim.errorOutput().contains("host attached"));

        PtyHost host;
        for (int session = 0; session < 2; ++session) {
            QVERIFY(host.open(sim.slavePath()));
            for (int i = 0; i < 3; ++i)
                QCOMPARE(host.waitFrame(0x00), Poll);
            host.close();
            QTRY_COMPARE(sim.errorOutput().count("host detached"), session + 1);
        }
        QCOMPARE(sim.stop(), 0);

        int attaches = 0;
        int polls = 0;
        bool attached = false;
        for (const QByteArray& line : sim.errorOutput().split('\n')) {
            if (line.contains("host attached")) {
                QVERIFY(!attached);
                attached = true;
                ++attaches;
            } else if (line.contains("host detached")) {
                attached = false;
            } else if (line.contains("-> host Poll")) {
                QVERIFY2(attached, line.constData());
                ++polls;
            }
        }
        QCOMPARE(attaches, 2);
        QCOMPARE(sim.stats()["polls"].toInt(), polls);
    }

    void hangupAfterClosesTheLine() {
        SimProcess sim({"--empty", "--hangup-after", "2"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        QCOMPARE(host.ask(Frame(0x10)), Frame(0x10, QByteArray(1, 0)));
        QCOMPARE(host.ask(Frame(0x12)), Frame(0x12, QByteArray::fromHex("0040")));
        QVERIFY(host.waitHangup());
        QCOMPARE(sim.waitForExit(), 0);
        QCOMPARE(sim.stats()["commandsTotal"].toInt(), 2);
    }

    void stateSurvivesARestart() {
        QTemporaryDir dir;
        const QString state = dir.filePath("panel.json");
        QByteArray image(32, Qt::Uninitialized);
        for (int i = 0; i < 32; ++i)
            image[i] = char(0xA0 + i);
        const QByteArray constants =
            QByteArray::fromHex("03414243") + QByteArray(17, 0) + QByteArray::fromHex("FBB400010100");
        const QByteArray name = "C:\\A.YP1 ";
        const QByteArray header = QByteArray::fromHex("0200 1300 09") + name + QByteArray::fromHex("0300");
        {
            SimProcess sim({"--empty", "--state", state});
            QVERIFY2(sim.start(), qPrintable(sim.error()));
            PtyHost host;
            QVERIFY(host.open(sim.slavePath()));
            QCOMPARE(host.ask(Frame(0x01, Block(0x20, image))), Frame(0x01, QByteArray::fromHex("200000")));
            QCOMPARE(host.ask(Frame(0x03, Block(0, constants))), Frame(0x03, QByteArray(3, 0)));
            QCOMPARE(host.ask(Frame(0x15, header)), Frame(0x15));
            QCOMPARE(host.ask(Frame(0x16, Block(16, "xyz"))), Frame(0x16));
            host.close();
            QCOMPARE(sim.stop(), 0);

            const QJsonObject saved = sim.state();
            const QByteArray program = SimState::Program(saved);
            QCOMPARE(program.size(), 65536);
            QCOMPARE(program.mid(0x20, 32), image);
            QCOMPARE(program.left(32), QByteArray(32, 0));
            QCOMPARE(SimState::Constants(saved), constants);
            const QList<SimState::File> files = SimState::Files(saved);
            QCOMPARE(files.size(), 1);
            QCOMPARE(files[0].type, 2);
            QCOMPARE(files[0].name, name);
            QCOMPARE(files[0].bytes, header + "xyz");
        }
        SimProcess sim({"--state", state});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        QCOMPARE(host.ask(Frame(0x10)), Frame(0x10, QByteArray(1, 1)));
        QCOMPARE(host.ask(Frame(0x02, Block(0x20, image))), Frame(0x02, QByteArray::fromHex("200000")));
        QCOMPARE(host.ask(Frame(0x05, Block(0, QByteArray(27, 0)))), Frame(0x05, Block(0, constants)));
        host.close();
        QCOMPARE(sim.stop(), 0);
    }

    void faultsShowOnTheLine() {
        PtyHost host;
        {
            // Every frame damaged: bytes keep coming, yet not one frame is intact.
            SimProcess sim({"--corrupt", "1", "--seed", "1", "--poll-ms", "2"});
            QVERIFY2(sim.start(), qPrintable(sim.error()));
            QVERIFY(host.open(sim.slavePath()));
            const QByteArray line = host.readRaw(70);
            QVERIFY(line.size() >= 70);
            QCOMPARE(IntactFrames(line).size(), 0);
            host.close();
            QCOMPARE(sim.stop(), 0);
        }
        {
            // Noise before every Poll, and the Poll behind it intact.
            SimProcess sim({"--noise", "1", "--seed", "2", "--poll-ms", "2"});
            QVERIFY2(sim.start(), qPrintable(sim.error()));
            QVERIFY(host.open(sim.slavePath()));
            QByteArray line;
            while (IntactFrames(line).size() < 4) {
                const QByteArray more = host.readRaw(1);
                QVERIFY(!more.isEmpty());
                line += more;
            }
            qsizetype end = 0;
            for (const auto& [at, frame] : IntactFrames(line)) {
                QCOMPARE(frame, Poll);
                QVERIFY(at > end);
                end = at + frame.size();
            }
            host.close();
            QCOMPARE(sim.stop(), 0);
        }
        {
            // Replies lost: commands are carried out and the next Poll follows, but no reply arrives.
            SimProcess sim({"--drop", "1", "--poll-ms", "2", "--empty"});
            QVERIFY2(sim.start(), qPrintable(sim.error()));
            QVERIFY(host.open(sim.slavePath()));
            // Each answer is followed by a Poll, so whatever reply was due has been written by then.
            QByteArray line;
            for (int i = 0; i < 4; ++i) {
                QByteArray got;
                while (!got.contains(Poll)) {
                    const QByteArray more = host.readRaw(1);
                    QVERIFY(!more.isEmpty());
                    got += more;
                }
                line += got;
                if (i < 3)
                    QVERIFY(host.send(Frame(0x03, Block(0, QByteArray(26, 0) + char(i + 1)))));
            }
            for (const auto& [at, frame] : IntactFrames(line))
                QCOMPARE(frame, Poll);
            host.close();
            QCOMPARE(sim.stop(), 0);
            QCOMPARE(sim.stats()["repliesDropped"].toInt(), 3);
            QCOMPARE(SimState::Constants(sim.state()).at(26), 3);
        }
    }

    void lostHostFramesAreNotCarriedOut_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("timer");
        QTest::newRow("timer Polls go on") << QStringList{"--poll-ms", "5"} << true;
        // No timer: the only Polls are the first and the crossing ones, none for the lost frame itself.
        QTest::newRow("crossed as well") << QStringList{"--poll-ms", "60000", "--cross", "1"} << false;
    }
    void lostHostFramesAreNotCarriedOut() {
        QFETCH(QStringList, args);
        QFETCH(bool, timer);
        SimProcess sim(QStringList{"--lose-host", "1", "--empty", "--trace"} + args);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        const QList<QByteArray> frames{Frame(0x15, FileHeader), Frame(0x03, Block(0, QByteArray(27, 1)))};
        for (const QByteArray& f : frames) {
            QVERIFY(!host.waitFrame(0x00).isEmpty());
            QVERIFY(host.send(f));
        }
        QTRY_COMPARE(sim.errorOutput().count("(lost)"), frames.size());
        if (timer)
            QTRY_VERIFY(CountAfterLast(sim.errorOutput(), "(lost)", "-> host Poll") >= 2);
        host.close();
        QCOMPARE(sim.stop(), 0);

        const QJsonObject stats = sim.stats();
        QCOMPARE(stats["hostFramesLost"].toInt(), frames.size());
        QCOMPARE(stats["commandsTotal"].toInt(), 0);
        if (!timer)
            QCOMPARE(stats["polls"].toInt(), 1 + frames.size());
        // Not a byte but Polls left the modem: nothing was answered.
        QCOMPARE(stats["bytesWritten"].toInt(), stats["polls"].toInt() * Poll.size());
        for (const auto& [at, frame] : IntactFrames(host.received()))
            QCOMPARE(frame, Poll);
        const QJsonObject state = sim.state();
        QCOMPARE(SimState::Files(state).size(), 0);
        QCOMPARE(SimState::Constants(state), QByteArray(27, 0));
    }

    void crossingPollComesBetweenCommandAndReply() {
        // No timer Polls in the way: every Poll on the line is the attach Poll, a crossing one or the one
        // that follows a reply.
        SimProcess sim({"--cross", "1", "--empty", "--poll-ms", "60000", "--hangup-after", "2", "--trace"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        QCOMPARE(host.ask(Frame(0x15, FileHeader)), Frame(0x15));
        QCOMPARE(host.ask(Frame(0x10)), Frame(0x10, QByteArray(1, 1)));
        QVERIFY(host.waitHangup());
        QCOMPARE(sim.waitForExit(), 0);

        // Each command went out on a lone Poll; behind it come the crossing Poll, the reply, and the next
        // Poll (none after the last reply: the line hangs up).
        QCOMPARE(host.received(), Poll + Poll + Frame(0x15) + Poll + Poll + Frame(0x10, QByteArray(1, 1)));
        const QJsonObject stats = sim.stats();
        QCOMPARE(stats["pollsCrossed"].toInt(), 2);
        QCOMPARE(stats["polls"].toInt(), 4);
        // Crossing changes the timing, not what is carried out.
        QCOMPARE(stats["commands"].toObject()["AddFile"].toInt(), 1);
        QCOMPARE(SimState::Files(sim.state()).size(), 1);
        QCOMPARE(sim.errorOutput().count("(crossed)"), 2);
    }

    void pollsComeInBursts() {
        SimProcess sim({"--burst", "1", "--seed", "3", "--empty", "--poll-ms", "60000", "--hangup-after", "4",
                        "--trace"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(host.ask(Frame(0x10)), Frame(0x10, QByteArray(1, 0)));
        QVERIFY(host.waitHangup());
        QCOMPARE(sim.waitForExit(), 0);

        // The line holds runs of Polls back to back, each run answered once, and no Poll after the last
        // reply.
        QList<int> runs;
        int run = 0;
        qsizetype end = 0;
        for (const auto& [at, frame] : IntactFrames(host.received())) {
            QCOMPARE(at, end);
            end = at + frame.size();
            if (frame == Poll) {
                ++run;
                continue;
            }
            QCOMPARE(frame, Frame(0x10, QByteArray(1, 0)));
            runs << std::exchange(run, 0);
        }
        QCOMPARE(end, host.received().size());
        QCOMPARE(run, 0);
        QCOMPARE(runs.size(), 4);
        int polls = 0;
        for (int r : runs) {
            QVERIFY2(r >= 2 && r <= 4, qPrintable(QString::number(r)));
            polls += r;
        }
        const QJsonObject stats = sim.stats();
        QCOMPARE(stats["pollBursts"].toInt(), 4);
        QCOMPARE(stats["polls"].toInt(), polls);
        QCOMPARE(sim.errorOutput().count("(burst 1/"), 4);
        QCOMPARE(stats["commandsTotal"].toInt(), 4);
    }

    // A stalled frame is taken late while the Poll timer goes on, and a frame behind it waits its turn.
    void stalledFramesWaitTheirTurn_data() {
        QTest::addColumn<bool>("oneWrite");
        QTest::newRow("both in one write") << true;
        QTest::newRow("the second on a stale Poll") << false;
    }
    void stalledFramesWaitTheirTurn() {
        QFETCH(bool, oneWrite);
        SimProcess sim({"--stall", "1", "--empty", "--poll-ms", "5", "--hangup-after", "2", "--trace"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        const QByteArray write = Frame(0x03, Block(0, QByteArray(27, 1)));
        QVERIFY(!host.waitFrame(0x00).isEmpty());
        const qsizetype sentAt = host.received().size();
        QElapsedTimer sent;
        sent.start();
        if (oneWrite) {
            QVERIFY(host.send(write + Frame(0x10)));
        } else {
            QVERIFY(host.send(write));
            QCOMPARE(host.waitFrame(0x00), Poll);
            QVERIFY(host.send(Frame(0x10)));
        }
        QCOMPARE(host.waitFrame(0x03), Frame(0x03, QByteArray(3, 0)));
        QCOMPARE(host.waitFrame(0x10), Frame(0x10, QByteArray(1, 0)));
        // Each frame waited out a stall of its own, the second only once the first was taken.
        QVERIFY2(sent.elapsed() >= 40, qPrintable(QString::number(sent.elapsed())));
        QVERIFY(host.waitHangup());
        QCOMPARE(sim.waitForExit(), 0);

        // The replies in order, and Polls went on before the first of them.
        QList<QByteArray> replies;
        int pollsBefore = 0;
        for (const auto& [at, frame] : IntactFrames(host.received())) {
            if (frame != Poll)
                replies << frame;
            else if (at >= sentAt && replies.isEmpty())
                ++pollsBefore;
        }
        QCOMPARE(replies, (QList<QByteArray>{Frame(0x03, QByteArray(3, 0)), Frame(0x10, QByteArray(1, 0))}));
        QVERIFY(pollsBefore >= 1);
        const QJsonObject stats = sim.stats();
        QCOMPARE(stats["stalls"].toInt(), 2);
        QVERIFY2(stats["stallMicros"].toInt() >= 40'000 && stats["stallMicros"].toInt() <= 160'000,
                 qPrintable(QString::number(stats["stallMicros"].toInt())));
        QCOMPARE(stats["commandsTotal"].toInt(), 2);
        QCOMPARE(sim.errorOutput().count("(stalled "), 2);
        QCOMPARE(SimState::Constants(sim.state()), QByteArray(27, 1));
    }

    void pollsPileUp() {
        SimProcess sim({"--pileup", "1", "--seed", "5", "--empty", "--poll-ms", "60000", "--hangup-after",
                        "2", "--trace"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(host.ask(Frame(0x10)), Frame(0x10, QByteArray(1, 0)));
        QVERIFY(host.waitHangup());
        QCOMPARE(sim.waitForExit(), 0);

        // Each command went out on the first Poll of a run; its reply comes only after the 2 to 4 Polls
        // piled up behind that one.
        QList<int> runs;
        int run = 0;
        for (const auto& [at, frame] : IntactFrames(host.received())) {
            if (frame == Poll)
                ++run;
            else
                runs << std::exchange(run, 0);
        }
        QCOMPARE(run, 0);
        QCOMPARE(runs.size(), 2);
        for (int r : runs)
            QVERIFY2(r >= 3 && r <= 5, qPrintable(QString::number(r)));
        const QJsonObject stats = sim.stats();
        QCOMPARE(stats["pollPileups"].toInt(), 2);
        QCOMPARE(stats["pollBursts"].toInt(), 0);
        QCOMPARE(stats["polls"].toInt(), runs[0] + runs[1]);

        // Written one by one, a few milliseconds apart, so a host that keeps up reads each on its own.
        double last = -1;
        int piled = 0;
        for (const QByteArray& line : sim.errorOutput().split('\n')) {
            if (!line.contains("-> host Poll"))
                continue;
            const double at = line.simplified().split(' ').first().toDouble();
            if (line.contains("(piled up ")) {
                QVERIFY2(at - last >= 2.99, line.constData());
                ++piled;
            }
            last = at;
        }
        QCOMPARE(piled, runs[0] + runs[1] - 2);
    }

    void repeatedCommandIsCarriedOutEachTime_data() {
        QTest::addColumn<bool>("oneWrite");
        QTest::newRow("on two Polls") << false;
        QTest::newRow("back to back") << true;
    }
    void repeatedCommandIsCarriedOutEachTime() {
        QFETCH(bool, oneWrite);
        SimProcess sim({"--empty", "--poll-ms", "60000", "--hangup-after", "2"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        const QByteArray add = Frame(0x15, FileHeader);
        if (oneWrite) {
            QVERIFY(!host.waitFrame(0x00).isEmpty());
            QVERIFY(host.send(add + add));
        } else {
            QCOMPARE(host.ask(add), Frame(0x15));
            QCOMPARE(host.ask(add), Frame(0x15));
        }
        QVERIFY(host.waitHangup());
        QCOMPARE(sim.waitForExit(), 0);

        int replies = 0;
        for (const auto& [at, frame] : IntactFrames(host.received()))
            replies += frame == Frame(0x15);
        QCOMPARE(replies, 2);
        QCOMPARE(sim.stats()["commands"].toObject()["AddFile"].toInt(), 2);
        const QList<SimState::File> files = SimState::Files(sim.state());
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].bytes, FileHeader + QByteArray(4, char(0xFF)));
        QCOMPARE(files[1].bytes, files[0].bytes);
    }

    // The cable moves after two commands: the reply to the second still reaches the host, the frame
    // behind it in the same write and what the host sends into the gap are lost, and panel B answers
    // after a silence of the gap's length, untouched by anything meant for A.
    void cableMovesAfterCommands_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("clean line") << QStringList();
        QTest::newRow("stalls and piled-up polls") << QStringList{"--stall", "1", "--pileup", "1"};
    }
    void cableMovesAfterCommands() {
        QFETCH(QStringList, faults);
        QTemporaryDir dir;
        const QString stateB = dir.filePath("b.json");
        SimProcess sim(QStringList{"--swap-after", "2", "--swap-gap", "500", "--state-b", stateB, "--poll-ms",
                                   "5", "--trace"} +
                       faults);
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        const QByteArray readConstants = Frame(0x05, Block(0, QByteArray(27, 0)));
        const QByteArray forA = ConstantsNamed(QStringLiteral("ДЛЯ А"));
        const QByteArray alsoForA = ConstantsNamed(QStringLiteral("ТОЖЕ ДЛЯ А"));
        QCOMPARE(host.ask(readConstants), Frame(0x05, Block(0, ConstantsOf(PanelDevice::Demo()))));
        QVERIFY(!host.waitFrame(0x00).isEmpty());
        QVERIFY(host.send(Frame(0x03, Block(0, forA)) + Frame(0x03, Block(0, alsoForA))));
        QCOMPARE(host.waitFrame(0x03), Frame(0x03, QByteArray(3, 0)));
        // Into the unplugged line, as a host answering a Poll it read late would.
        QVERIFY(host.send(Frame(0x10)));
        const QByteArray reply = host.ask(readConstants);
        QCOMPARE(reply, Frame(0x05, Block(0, ConstantsOf(PanelDevice::OtherDemo()))));
        QVERIFY(reply.contains(ToWin1251(QStringLiteral("ПУЛЬТ-9"))));
        host.close();
        QCOMPARE(sim.stop(), 0);

        const QByteArray trace = sim.errorOutput();
        QCOMPARE(trace.count("cable moved after 2 commands: panel B behind the link"), 1);
        const double silence = SilenceAfterMove(trace, 1);
        QVERIFY2(silence >= 500 - 0.001, qPrintable(QString::number(silence)));
        QCOMPARE(trace.count("(lost in the move)"), 1);
        QVERIFY(trace.contains(Frame(0x03, Block(0, alsoForA)).toHex(' ').toUpper() + " (lost in the move)"));

        const QJsonObject stats = sim.stats();
        const QJsonObject a = stats["panels"].toObject()["A"].toObject();
        const QJsonObject b = stats["panels"].toObject()["B"].toObject();
        QCOMPARE(a["commands"].toObject(), (QJsonObject{{"ReadConstants", 1}, {"WriteConstants", 1}}));
        QCOMPARE(a["changes"].toObject(), (QJsonObject{{"WriteConstants", 1}}));
        QCOMPARE(b["commands"].toObject(), (QJsonObject{{"ReadConstants", 1}}));
        QCOMPARE(b["changes"].toObject(), QJsonObject());
        QCOMPARE(stats["cableMoves"].toInt(), 1);
        QCOMPARE(stats["connected"].toString(), "B");
        QCOMPARE(stats["framesLostInMoves"].toInt(), 1);
        QCOMPARE(stats["bytesLostInGaps"].toInt(), Frame(0x10).size());

        QCOMPARE(SimState::Constants(sim.state()), forA);
        QCOMPARE(ReadJsonFile(stateB), PanelDevice::OtherDemo().toJson());
    }

    // SIGUSR1 moves the cable to B and back; each panel keeps what was written to it, both are saved, and
    // B comes back from its state file in the next run.
    void signalMovesTheCableBothWays() {
        QTemporaryDir dir;
        const QString stateA = dir.filePath("a.json");
        const QString stateB = dir.filePath("b.json");
        const QByteArray readConstants = Frame(0x05, Block(0, QByteArray(27, 0)));
        const QByteArray forA = ConstantsNamed(QStringLiteral("ПАНЕЛЬ А"));
        const QByteArray forB = ConstantsNamed(QStringLiteral("ПАНЕЛЬ Б"));
        // The host waits until the move has happened, and takes no Poll the first panel sent before it.
        const auto moveCable = [](SimProcess& sim, PtyHost& host, int moves) {
            if (::kill(pid_t(sim.process().processId()), SIGUSR1) != 0 ||
                !QTest::qWaitFor([&] { return sim.errorOutput().count("cable moved on a signal") == moves; }))
                return false;
            host.discardPending();
            return true;
        };
        {
            SimProcess sim(
                {"--state", stateA, "--state-b", stateB, "--swap-gap", "200", "--poll-ms", "5", "--trace"});
            QVERIFY2(sim.start(), qPrintable(sim.error()));
            PtyHost host;
            QVERIFY(host.open(sim.slavePath()));
            QCOMPARE(host.ask(Frame(0x03, Block(0, forA))), Frame(0x03, QByteArray(3, 0)));
            QVERIFY(moveCable(sim, host, 1));
            QCOMPARE(host.ask(readConstants), Frame(0x05, Block(0, ConstantsOf(PanelDevice::OtherDemo()))));
            QCOMPARE(host.ask(Frame(0x03, Block(0, forB))), Frame(0x03, QByteArray(3, 0)));
            QVERIFY(moveCable(sim, host, 2));
            QCOMPARE(host.ask(readConstants), Frame(0x05, Block(0, forA)));
            host.close();
            QCOMPARE(sim.stop(), 0);

            const QByteArray trace = sim.errorOutput();
            QVERIFY(trace.contains("panel B behind the link"));
            QVERIFY(trace.contains("panel A behind the link"));
            for (int move = 1; move <= 2; ++move)
                QVERIFY2(SilenceAfterMove(trace, move) >= 200 - 0.001, trace.constData());
            const QJsonObject stats = sim.stats();
            const QJsonObject a = stats["panels"].toObject()["A"].toObject();
            const QJsonObject b = stats["panels"].toObject()["B"].toObject();
            QCOMPARE(a["commands"].toObject(), (QJsonObject{{"ReadConstants", 1}, {"WriteConstants", 1}}));
            QCOMPARE(b["commands"].toObject(), (QJsonObject{{"ReadConstants", 1}, {"WriteConstants", 1}}));
            // By the modem's command numbers: A's write was the first command, B's the third.
            QCOMPARE(a["changeRuns"].toArray(),
                     (QJsonArray{
                         QJsonObject{{"type", "WriteConstants"}, {"count", 1}, {"first", 1}, {"last", 1}}}));
            QCOMPARE(b["changeRuns"].toArray(),
                     (QJsonArray{
                         QJsonObject{{"type", "WriteConstants"}, {"count", 1}, {"first", 3}, {"last", 3}}}));
            QCOMPARE(stats["cableMoves"].toInt(), 2);
            QCOMPARE(stats["connected"].toString(), "A");
            QCOMPARE(stats["commandsTotal"].toInt(), 4);
            QCOMPARE(SimState::Constants(ReadJsonFile(stateA)), forA);
            QCOMPARE(SimState::Constants(ReadJsonFile(stateB)), forB);
        }
        SimProcess sim(
            {"--state", stateA, "--state-b", stateB, "--swap-gap", "0", "--poll-ms", "5", "--trace"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        QCOMPARE(host.ask(readConstants), Frame(0x05, Block(0, forA)));
        QVERIFY(moveCable(sim, host, 1));
        QCOMPARE(host.ask(readConstants), Frame(0x05, Block(0, forB)));
        host.close();
        QCOMPARE(sim.stop(), 0);
    }

    void faultsFollowTheSeed() {
        QByteArray first, again, other;
        SeededFaults("42", &first);
        SeededFaults("42", &again);
        SeededFaults("43", &other);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(first.contains('L') && first.contains('F') && first.contains('X') && first.contains('S'),
                 first.constData());
        QCOMPARE(again, first);
        QVERIFY(other != first);
    }

    void pseudoTerminal_data() {
        QTest::addColumn<bool>("blocking");
        QTest::newRow("non-blocking") << false;
        QTest::newRow("blocking") << true;
    }
    void pseudoTerminal() {
        QFETCH(bool, blocking);
        PseudoTerminal pty(blocking ? PseudoTerminal::Io::Blocking : PseudoTerminal::Io::NonBlocking);
        QVERIFY2(pty.IsValid(), qPrintable(pty.ErrorString()));
        QVERIFY(!pty.IsSlaveOpen());
        std::uint8_t b[16];
        QCOMPARE(pty.Read(b), qsizetype(-1));

        // The host takes the line as the master set it up.
        PtyHost host;
        QVERIFY(host.open(pty.SlavePath(), false));
        QVERIFY(pty.IsSlaveOpen());
        QCOMPARE(pty.Read(b), qsizetype(0));

        // Every byte value passes unchanged both ways, and nothing is echoed.
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QByteArray big = all.repeated(256);
        // More than the slave holds: Send waits while the host reads on.
        QByteArray got;
        std::thread reader([&] { got = host.readRaw(big.size()); });
        const bool sent = pty.Send(big);
        reader.join();
        QVERIFY(sent);
        QCOMPARE(got, big);
        QVERIFY(host.send(all));
        QCOMPARE(pty.DrainBlocking(all.size(), 5000), all);

        // What arrives is accumulated until taken.
        QVERIFY(host.send("xy"));
        QCOMPARE(pty.DrainBlocking(all.size() + 2, 5000), all + "xy");
        QCOMPARE(pty.Take(), all + "xy");
        QCOMPARE(pty.Drain(), QByteArray());
        QCOMPARE(pty.DrainBlocking(1, 20), QByteArray());

        // WriteNow takes what fits and leaves the rest.
        const qsizetype taken =
            pty.WriteNow({reinterpret_cast<const std::uint8_t*>(big.constData()), std::size_t(big.size())});
        QVERIFY2(taken > 0 && taken < big.size(), qPrintable(QString::number(taken)));
        QCOMPARE(host.readRaw(taken), big.left(taken));
        // A slave that takes nothing more fails a Send in time instead of hanging it.
        QVERIFY(!pty.Send(big, 20));

        host.close();
        QTRY_VERIFY(!pty.IsSlaveOpen());
        QCOMPARE(pty.Read(b), qsizetype(-1));

        QVERIFY(host.open(pty.SlavePath()));
        pty.HangUp();
        QVERIFY(host.waitHangup());
        QVERIFY(!pty.IsValid());
        QVERIFY(!pty.Send("x"));
        QCOMPARE(pty.Read(b), qsizetype(-1));
    }

    void damagedStateFileIsRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"files\": [");
        QTest::newRow("program cut short") << QByteArray("{\"files\": [], \"constants\": \"") +
                                                  QByteArray(27, 0).toHex() + "\", \"program\": \"AAAA\"}";
    }
    void damagedStateFileIsRefused() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString state = dir.filePath("panel.json");
        {
            QFile f(state);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        SimProcess sim({"--state", state});
        QVERIFY(!sim.start());
        QCOMPARE(sim.waitForExit(), 2);
        QVERIFY(sim.errorOutput().contains(QFile::encodeName(state)));
        QFile f(state);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }

    void badOptionsExit2_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown") << QStringList{"--bogus"};
        QTest::newRow("missing value") << QStringList{"--poll-ms"};
        QTest::newRow("not a number") << QStringList{"--poll-ms", "abc"};
        QTest::newRow("capacity too large") << QStringList{"--capacity", "65536"};
        QTest::newRow("probability above 1") << QStringList{"--drop=1.5"};
        QTest::newRow("loss above 1") << QStringList{"--lose-host", "1.01"};
        QTest::newRow("negative crossing") << QStringList{"--cross=-0.1"};
        QTest::newRow("burst not a number") << QStringList{"--burst", "often"};
        QTest::newRow("stall above 1") << QStringList{"--stall", "2"};
        QTest::newRow("negative pile-up") << QStringList{"--pileup=-0.5"};
        QTest::newRow("loss without a value") << QStringList{"--lose-host"};
        QTest::newRow("flag with a value") << QStringList{"--empty=1"};
        QTest::newRow("stray argument") << QStringList{"/dev/ttyS0"};
        QTest::newRow("cable moved after no command") << QStringList{"--swap-after", "0"};
        QTest::newRow("negative gap") << QStringList{"--swap-gap=-1"};
        QTest::newRow("one state file for both panels")
            << QStringList{"--state", "p.json", "--state-b", "p.json"};
        QTest::newRow("a replay has no panel to move")
            << QStringList{"--replay", "t.trace", "--swap-after", "3"};
    }
    void badOptionsExit2() {
        QFETCH(QStringList, args);
        QProcess p;
        p.start(qEnvironmentVariable("MODEM_SIM"), args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("Usage: modem-sim"));
        QVERIFY(p.readAllStandardOutput().isEmpty());
    }

private:
    // Sixteen GetFileCounts in one write, some lost, some behind a crossing Poll, some taken after a
    // stall: the faults as the trace marks them, in order (F carried out, L lost, X crossing Poll, S and
    // its length: a stall).
    void SeededFaults(const QString& seed, QByteArray* marks) {
        constexpr int Frames = 16;
        SimProcess sim({"--lose-host", "0.5", "--cross", "0.5", "--stall", "0.25", "--seed", seed, "--empty",
                        "--poll-ms", "60000", "--trace"});
        QVERIFY2(sim.start(), qPrintable(sim.error()));
        PtyHost host;
        QVERIFY(host.open(sim.slavePath()));
        QVERIFY(!host.waitFrame(0x00).isEmpty());
        QVERIFY(host.send(Frame(0x10).repeated(Frames)));
        QTRY_COMPARE(sim.errorOutput().count("<- host"), Frames);
        // The modem takes a stop only between reads, so the trace is complete once it has exited.
        QCOMPARE(sim.stop(), 0);
        for (const QByteArray& line : sim.errorOutput().split('\n')) {
            if (const qsizetype stall = line.indexOf("(stalled "); stall >= 0)
                *marks += 'S' + line.mid(stall + 9, line.indexOf(' ', stall + 9) - stall - 9);
            if (line.contains("<- host"))
                *marks += line.contains("(lost)") ? 'L' : 'F';
            else if (line.contains("(crossed)"))
                *marks += 'X';
        }
        const QJsonObject stats = sim.stats();
        QCOMPARE(stats["hostFramesLost"].toInt(), marks->count('L'));
        QCOMPARE(stats["pollsCrossed"].toInt(), marks->count('X'));
        QCOMPARE(stats["commandsTotal"].toInt(), marks->count('F'));
        QCOMPARE(stats["stalls"].toInt(), marks->count('S'));
    }
};

QTEST_GUILESS_MAIN(TestModemSim)
#include "tst_modem_sim.moc"
