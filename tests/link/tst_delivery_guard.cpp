// When the link answers a poll and what a reply answers: one frame in flight, the newest of polls that
// arrive together, no answer to a poll that may have crossed ours, repeats only after two quiet polls, a
// read that settles earlier copies before a command that a late reply could be mistaken for (and a way
// out when every such read is held), a file-count check instead of repeating a file command that cannot be
// carried out twice, and an identity check that goes before everything else.
#include "recording_link.h"

#include <QTest>

namespace {

const QByteArray BlockA = QByteArray::fromHex("1200 01 aa");
const QByteArray BlockB = QByteArray::fromHex("1300 01 bb");
// A ReadConstants as the link's own reads send it, and a panel's answer to it.
const QByteArray ConstantsRead = Block(0, QByteArray(27, '\0'));
const QByteArray ConstantsReply =
    Block(0, QByteArray::fromHex("03") + QByteArray("ABC") + QByteArray(23, '\0'));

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

    // Three jobs the modem never answered leave a frame of each read unsettled, for purposes long gone:
    // the fourth job's count may not go out before a read has settled the first one's, and every read is
    // held. A copy of the newest held read goes out under its own purpose; once the modem answers it, the
    // way is clear and the count goes out. (Before, nothing at all went out, and the job never ended.)
    void everyReadHeldIsClearedByACopy() {
        Linked f;
        const auto pollUntilSent = [&] {
            const qsizetype before = f.rec.written.size();
            for (int i = 0; i < 3 && f.rec.written.size() == before; ++i)
                f.poll();
        };
        for (int job = 0; job < 3; ++job) {
            f.push(0x10);
            pollUntilSent();
            f.queue.ClearQueue(); // the job ended without an answer
        }
        QCOMPARE(f.rec.written, (QList<QByteArray>{Frame(0x10), Frame(0x12), Frame(0x05, ConstantsRead)}));
        f.push(0x10);
        pollUntilSent();
        QCOMPARE(f.rec.written.size(), 4);
        QCOMPARE(f.rec.written.last(), Frame(0x05, ConstantsRead));
        f.receive(Frame(0x05, ConstantsReply) + Frame(0x00));
        QCOMPARE(f.rec.written.last(), Frame(0x10));
        f.receive(Frame(0x10, QByteArray::fromHex("03")));
        QVERIFY(f.rec.calls.contains(QStringLiteral("Reply:10:03")));
        QVERIFY(f.queue.empty());
    }

    // Once the panel's identity is asked, nothing goes out but the check's reads, not even a copy of a
    // head already sent: whatever panel answers now must not get it. A ReadConstants of another purpose
    // still in flight is settled first, so that its reply cannot pass for the check's. The check's reply
    // goes to the handler; the head goes out once the handler has taken it.
    void identityCheckGoesFirst_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("sentBefore");
        QTest::addColumn<QList<QByteArray>>("check");
        const QList<QByteArray> read{Frame(0x05, ConstantsRead)};
        QTest::newRow("head not sent yet") << Frame(0x12) << false << read;
        QTest::newRow("head sent, unanswered") << Frame(0x01, BlockA) << true << read;
        QTest::newRow("a constants read in flight")
            << Frame(0x05, ConstantsRead) << true
            << QList<QByteArray>{Frame(0x10), Frame(0x05, ConstantsRead)};
    }
    void identityCheckGoesFirst() {
        QFETCH(QByteArray, head);
        QFETCH(bool, sentBefore);
        QFETCH(QList<QByteArray>, check);
        Linked f;
        f.push(std::uint8_t(head[5]), head.mid(6, head.size() - 7));
        if (sentBefore)
            f.poll();
        const qsizetype before = f.rec.written.size();
        f.dispatcher.guard().AskIdentity();
        for (int i = 0; i < 4; ++i)
            f.poll();
        QCOMPARE(f.rec.written.mid(before, 1), check.mid(0, 1));
        if (check.size() > 1) {
            // The clearing read's answer settles the head's copy; then the check itself goes out.
            f.receive(Frame(0x10, QByteArray::fromHex("02")) + Frame(0x00));
            QCOMPARE(f.rec.written.last(), check.last());
            f.poll();
            f.poll();
        }
        // Unanswered, the check goes out again, and nothing else does.
        const QList<QByteArray> meanwhile = f.rec.written.mid(before);
        QVERIFY(meanwhile.size() > check.size());
        for (const QByteArray& frame : meanwhile)
            QVERIFY2(check.contains(frame), frame.toHex().constData());
        f.rec.onIdentityReply = [&](ReplyPayload) { f.dispatcher.guard().IdentityAnswered(); };
        f.receive(Frame(0x05, ConstantsReply));
        QCOMPARE(f.rec.calls.filter(QStringLiteral("Identity:")),
                 QStringList{QStringLiteral("Identity:") + ConstantsReply.toHex()});
        QVERIFY(!f.dispatcher.guard().IdentityAsked());
        f.poll();
        // A copy of the check may still be on its way: a count clears the way for a head it could answer.
        if (head[5] == 0x05) {
            QCOMPARE(f.rec.written.last(), Frame(0x10));
            f.receive(Frame(0x10, QByteArray::fromHex("02")) + Frame(0x00));
        }
        QCOMPARE(f.rec.written.last(), head);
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
