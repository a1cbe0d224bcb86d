// When the link answers a poll and what a reply answers: one frame in flight, the newest of polls that
// arrive together, no answer to a poll that may have crossed ours, repeats only after two quiet polls, a
// read that settles earlier copies before a command that a late reply could be mistaken for, and a
// file-count check instead of repeating a file command that cannot be carried out twice.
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

    // After a repeat, two copies may be in flight. The late reply of the second must never answer the
    // next command of the same type: that one goes out only once a read has settled every earlier copy.
    void lateCopyNeverAnswersTheNextCommand() {
        Linked f;
        f.push(0x16, BlockA);
        f.push(0x16, BlockB);
        f.push(0x12);
        f.poll();
        f.poll();
        f.poll(); // BlockA again
        QCOMPARE(f.rec.written, (QList<QByteArray>{Frame(0x16, BlockA), Frame(0x16, BlockA)}));
        f.receive(Frame(0x16)); // the first copy's reply
        QCOMPARE(f.queue.size(), 2);
        f.poll(); // BlockB waits: a GetFileCount clears the way
        QCOMPARE(f.rec.written.last(), Frame(0x10));
        f.receive(Frame(0x16)); // the second copy's reply, late
        QCOMPARE(f.queue.size(), 2);
        QCOMPARE(f.counters.duplicateReplies, 1);
        f.receive(Frame(0x10, QByteArray::fromHex("04")) + Frame(0x00));
        QCOMPARE(f.rec.written.last(), Frame(0x16, BlockB));
        f.receive(Frame(0x16));
        QCOMPARE(f.queue.size(), 1);
        QCOMPARE(f.queue.head().Type, std::uint8_t(0x12));
        QCOMPARE(f.counters.barriers, 1);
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
        f.push(0x10); // the job's own count first
        f.push(std::uint8_t(type), payload);
        f.push(0x12);
        f.poll();
        f.receive(Frame(0x10, QByteArray::fromHex("03")) + Frame(0x00));
        f.poll();
        f.poll();
        QCOMPARE(f.rec.written,
                 (QList<QByteArray>{Frame(0x10), Frame(std::uint8_t(type), payload), Frame(0x10)}));
        QCOMPARE(f.counters.storeChecks, 1);
        QCOMPARE(f.counters.resends, 0);

        f.receive(Frame(0x10, QByteArray(1, char(countAfter))));
        f.poll();
        if (outcome == "repeat") {
            QCOMPARE(f.rec.written.last(), Frame(std::uint8_t(type), payload));
            QCOMPARE(f.queue.size(), 2);
        } else if (outcome == "accepted") {
            QCOMPARE(f.queue.head().Type, std::uint8_t(0x12));
            QVERIFY(f.rec.calls.contains(QStringLiteral("Reply:%1:").arg(type, 2, 16, QLatin1Char('0'))));
            QCOMPARE(f.rec.written.last(), Frame(0x12));
            QCOMPARE(f.dispatcher.guard().FileCount(), std::optional(countAfter));
        } else {
            QVERIFY(f.rec.calls.contains("OnStoreMismatch"));
            QCOMPARE(f.queue.size(), 2);
        }
    }

    // The modem stalls with an AddFile in its receiver while its poll timer fires: the polls come in reads
    // of their own. They prove nothing, so what goes out is a check, never a second AddFile, and the late
    // reply, when it comes, is the AddFile's.
    void stalePollsInSeparateReadsNeverRepeatAFileCommand() {
        const QByteArray header =
            QByteArray::fromHex("0200 1200 0b") + QByteArray("C:\\PLAN.YP1") + QByteArray::fromHex("0000");
        Linked f;
        f.push(0x10);
        f.push(0x15, header);
        f.push(0x16, BlockA);
        f.poll();
        f.receive(Frame(0x10, QByteArray::fromHex("03")) + Frame(0x00));
        for (int i = 0; i < 6; ++i)
            f.poll();
        f.receive(Frame(0x15));                                          // late, but the AddFile's
        f.receive(Frame(0x10, QByteArray::fromHex("04")) + Frame(0x00)); // the checks' replies
        f.receive(Frame(0x10, QByteArray::fromHex("04")) + Frame(0x00));
        f.poll();
        QCOMPARE(f.rec.written.count(Frame(0x15, header)), 1);
        QCOMPARE(f.queue.head().Type, std::uint8_t(0x16));
        QCOMPARE(f.rec.written.last(), Frame(0x16, BlockA));
        QCOMPARE(f.dispatcher.guard().FileCount(), std::optional(4));
    }

    // A check sent before the file command went out again counts a store the new copy had not reached:
    // its late reply decides nothing; only a count sent after the new copy does.
    void checkFromBeforeAResendDecidesNothing() {
        Linked f;
        f.push(0x10);
        f.push(0x14, QByteArray::fromHex("01"));
        f.push(0x12);
        f.poll();
        f.receive(Frame(0x10, QByteArray::fromHex("03")) + Frame(0x00));
        f.poll();
        f.poll(); // check 1
        f.poll();
        f.poll(); // check 1 again
        QCOMPARE(f.rec.written.mid(1),
                 (QList<QByteArray>{Frame(0x14, QByteArray::fromHex("01")), Frame(0x10), Frame(0x10)}));
        f.receive(Frame(0x10, QByteArray::fromHex("03")) + Frame(0x00)); // not done: it goes out again
        QCOMPARE(f.rec.written.last(), Frame(0x14, QByteArray::fromHex("01")));
        f.poll();
        f.poll(); // lost again: the way to a new count is held by the old check's copy
        QCOMPARE(f.rec.written.last(), Frame(0x12));
        f.receive(Frame(0x10, QByteArray::fromHex("03"))); // the old copy's reply, late: decides nothing
        QCOMPARE(f.queue.head().Type, std::uint8_t(0x14));
        f.receive(Frame(0x12, QByteArray::fromHex("0010")) + Frame(0x00));
        QCOMPARE(f.rec.written.last(), Frame(0x10)); // a count sent after the second copy
        f.receive(Frame(0x10, QByteArray::fromHex("02")) + Frame(0x00));
        QCOMPARE(f.queue.head().Type, std::uint8_t(0x12));
        QCOMPARE(f.rec.written.count(Frame(0x14, QByteArray::fromHex("01"))), 2);
        QVERIFY(!f.rec.calls.contains("OnStoreMismatch"));
    }

    // Without a count read before, the check cannot tell what happened.
    void checkWithoutKnownCountIsAMismatch() {
        Linked f;
        f.push(0x14, QByteArray::fromHex("00"));
        f.poll();
        f.poll();
        f.poll();
        f.receive(Frame(0x10, QByteArray::fromHex("02")));
        QVERIFY(f.rec.calls.contains("OnStoreMismatch"));
    }

    // The port closed and opened again with a removal already sent once: it is checked, not sent blindly.
    void sentFileCommandIsCheckedAfterAReopen() {
        Linked f;
        f.push(0x10);
        f.push(0x14, QByteArray::fromHex("00"));
        f.poll();
        f.receive(Frame(0x10, QByteArray::fromHex("03")) + Frame(0x00));
        f.dispatcher.guard().PortClosed();
        f.poll();
        QCOMPARE(f.rec.written.mid(1),
                 (QList<QByteArray>{Frame(0x14, QByteArray::fromHex("00")), Frame(0x10)}));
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
        QVERIFY(f.rec.replies().isEmpty());
        const int restarts = f.rec.watchdogRestarts;
        f.rec.nowMs = 10000;
        f.poll();
        QCOMPARE(f.rec.replies(), QStringList{"OnHeadUnanswered"});
        QCOMPARE(f.rec.watchdogRestarts, restarts);
    }
};

QTEST_APPLESS_MAIN(TestDeliveryGuard)
#include "tst_delivery_guard.moc"
