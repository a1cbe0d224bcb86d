// The modem-sim program through its pseudo-terminal, with this test as the host.
#include "support/sim_process.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "support/wire.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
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

// The host's end of the line, with plain POSIX calls.
class PtyHost {
public:
    ~PtyHost() { close(); }

    bool open(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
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
    }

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
        return true;
    }

    int fd_ = -1;
    QByteArray buf_;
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
        QTest::newRow("flag with a value") << QStringList{"--empty=1"};
        QTest::newRow("stray argument") << QStringList{"/dev/ttyS0"};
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
};

QTEST_GUILESS_MAIN(TestModemSim)
#include "tst_modem_sim.moc"
