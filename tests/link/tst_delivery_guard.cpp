// When the link answers a poll: one frame in flight, the newest of polls that arrive together, no answer
// to a poll that may have crossed ours, repeats only after two quiet polls, and a file-count check instead
// of repeating a file command that cannot be carried out twice.
#include "recording_link.h"

#include <QTest>

namespace {

const QByteArray BlockA = QByteArray::fromHex("1200 01 aa");
const QByteArray BlockB = QByteArray::fromHex("1300 01 bb");

// A fixture past its first poll, so the automatic refresh stays out of the way.
struct Linked : LinkFixture {
    Linked() { dispatcher.LinkUp = true; }
};

} // namespace

class TestDeliveryGuard : public QObject {
    Q_OBJECT
private slots:
    void pollsThatArriveTogetherGetOneAnswer() {
        Linked f;
        f.push(0x12);
        f.receive(Frame(0x00) + Frame(0x00) + Frame(0x00));
        QCOMPARE(f.rec.written, QList<QByteArray>{Frame(0x12)});
        QCOMPARE(f.counters.stalePolls, 2);
    }

    // The modem's re-poll was on its way when our frame left: the reply follows it, and only then the next
    // command goes out.
    void pollAfterOurAnswerIsNotAnswered() {
        Linked f;
        f.push(0x16, BlockA);
        f.push(0x16, BlockB);
        f.poll();
        f.poll();
        QCOMPARE(f.rec.written, QList<QByteArray>{Frame(0x16, BlockA)});
        f.receive(Frame(0x16));
        f.poll();
        QCOMPARE(f.rec.written, (QList<QByteArray>{Frame(0x16, BlockA), Frame(0x16, BlockB)}));
        QCOMPARE(f.counters.resends, 0);
    }

    // Two polls and no reply: the frame (or its reply) was lost, and the head goes out again.
    void secondQuietPollRepeatsTheHead() {
        Linked f;
        f.push(0x16, BlockA);
        f.poll();
        f.poll();
        f.poll();
        QCOMPARE(f.rec.written, (QList<QByteArray>{Frame(0x16, BlockA), Frame(0x16, BlockA)}));
        QCOMPARE(f.counters.resends, 1);
    }

    // Which order the modem's frames of one chunk came in decides: a poll before a reply was sent before
    // the modem got our frame; a poll after it is the modem asking for the next command.
    void orderWithinAChunk_data() {
        QTest::addColumn<bool>("pollFirst");
        QTest::addColumn<int>("sentAfter");
        QTest::newRow("poll, reply") << true << 1;
        QTest::newRow("reply, poll") << false << 2;
    }
    void orderWithinAChunk() {
        QFETCH(bool, pollFirst);
        QFETCH(int, sentAfter);
        Linked f;
        f.push(0x16, BlockA);
        f.push(0x16, BlockB);
        f.poll();
        f.receive(pollFirst ? Frame(0x00) + Frame(0x16) : Frame(0x16) + Frame(0x00));
        QCOMPARE(f.queue.size(), 1);
        QCOMPARE(f.rec.written.size(), sentAfter);
    }

    // After a repeat, two copies may be in flight; the next command waits for the second reply (which
    // must not retire it) or for two quiet polls.
    void secondCopyIsAwaited_data() {
        QTest::addColumn<bool>("secondReply");
        QTest::newRow("second reply comes") << true;
        QTest::newRow("second copy lost") << false;
    }
    void secondCopyIsAwaited() {
        QFETCH(bool, secondReply);
        Linked f;
        f.push(0x16, BlockA);
        f.push(0x16, BlockB);
        f.push(0x12);
        f.poll();
        f.poll();
        f.poll(); // BlockA again
        f.receive(Frame(0x16));
        QCOMPARE(f.queue.size(), 2);
        f.poll();
        QCOMPARE(f.rec.written.size(), 2);
        if (secondReply) {
            f.receive(Frame(0x16));
            QCOMPARE(f.queue.size(), 2); // BlockB has not gone out: the reply is not its
        } else {
            f.poll();
        }
        f.poll();
        QCOMPARE(f.rec.written.last(), Frame(0x16, BlockB));
    }

    // A lost reply of AddFile or RemoveFile: instead of the command, GetFileCount asks whether the modem
    // carried it out; the count decides.
    void fileCommandIsCheckedNotRepeated_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("countAfter");
        QTest::addColumn<QString>("outcome");
        const QByteArray header =
            QByteArray::fromHex("0200 1200 0b") + QByteArray("C:\\PLAN.YP1") + QByteArray::fromHex("0000");
        QTest::newRow("add, not done") << 0x15 << header << 3 << "repeat";
        QTest::newRow("add, done") << 0x15 << header << 4 << "accepted";
        QTest::newRow("add, count jumped") << 0x15 << header << 5 << "mismatch";
        QTest::newRow("remove, not done") << 0x14 << QByteArray::fromHex("01") << 3 << "repeat";
        QTest::newRow("remove, done") << 0x14 << QByteArray::fromHex("01") << 2 << "accepted";
        QTest::newRow("remove, store emptied") << 0x14 << QByteArray::fromHex("01") << 0 << "mismatch";
    }
    void fileCommandIsCheckedNotRepeated() {
        QFETCH(int, type);
        QFETCH(QByteArray, payload);
        QFETCH(int, countAfter);
        QFETCH(QString, outcome);
        Linked f;
        f.receive(Frame(0x10, QByteArray::fromHex("03"))); // the store's count, as a refresh read it
        f.push(std::uint8_t(type), payload);
        f.push(0x12);
        f.poll();
        f.poll();
        f.poll();
        QCOMPARE(f.rec.written, (QList<QByteArray>{Frame(std::uint8_t(type), payload), Frame(0x10)}));
        QCOMPARE(f.counters.storeChecks, 1);
        QCOMPARE(f.counters.resends, 0);

        f.receive(Frame(0x10, QByteArray(1, char(countAfter))));
        f.poll();
        if (outcome == "repeat") {
            QCOMPARE(f.rec.written.last(), Frame(std::uint8_t(type), payload));
            QCOMPARE(f.queue.size(), 2);
        } else if (outcome == "accepted") {
            QCOMPARE(f.queue.head().Type, std::uint8_t(0x12));
            QCOMPARE(f.rec.calls.contains("RequestStatus"), type == 0x15);
            QCOMPARE(f.rec.written.last(), Frame(0x12));
            QCOMPARE(f.dispatcher.guard().FileCount(), std::optional(countAfter));
        } else {
            QCOMPARE(f.rec.calls, QStringList{"OnStoreMismatch"});
        }
    }

    // Without a count read before, the check cannot tell what happened.
    void checkWithoutKnownCountIsAMismatch() {
        Linked f;
        f.push(0x14, QByteArray::fromHex("00"));
        f.poll();
        f.poll();
        f.poll();
        f.receive(Frame(0x10, QByteArray::fromHex("02")));
        QCOMPARE(f.rec.calls, QStringList{"OnStoreMismatch"});
    }

    // The port closed and opened again with a removal still at the head, already sent once: it is
    // checked, not sent blindly.
    void sentFileCommandIsCheckedAfterAReopen() {
        Linked f;
        f.receive(Frame(0x10, QByteArray::fromHex("03")));
        f.push(0x14, QByteArray::fromHex("00"));
        f.poll();
        f.dispatcher.guard().Reset();
        f.poll();
        QCOMPARE(f.rec.written, (QList<QByteArray>{Frame(0x14, QByteArray::fromHex("00")), Frame(0x10)}));
    }

    // A modem that polls on but never answers the head ends the job after 10 s of it, and that poll does
    // not start the watchdog again.
    void unansweredHeadEndsTheJob() {
        Linked f;
        f.push(0x12);
        f.poll();
        for (std::int64_t t = 500; t < 10000; t += 500) {
            f.rec.nowMs = t;
            f.poll();
        }
        QVERIFY(f.rec.calls.isEmpty());
        const int restarts = f.rec.watchdogRestarts;
        f.rec.nowMs = 10000;
        f.poll();
        QCOMPARE(f.rec.calls, QStringList{"OnHeadUnanswered"});
        QCOMPARE(f.rec.watchdogRestarts, restarts);

        // Time with the port closed does not count: the settings probe keeps the queue, and the head's
        // 10 s start again with the first poll after the reopen.
        Linked g;
        g.push(0x12);
        g.poll();
        g.dispatcher.guard().Reset();
        g.rec.nowMs = 60000;
        g.poll();
        g.rec.nowMs = 69999;
        g.poll();
        QVERIFY(g.rec.calls.isEmpty());
        g.rec.nowMs = 70000;
        g.poll();
        QCOMPARE(g.rec.calls, QStringList{"OnHeadUnanswered"});
    }
};

QTEST_APPLESS_MAIN(TestDeliveryGuard)
#include "tst_delivery_guard.moc"
