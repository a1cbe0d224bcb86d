// Reply dispatch: the message-type table, the order of handler and retirement, and the first Poll.
// (When a poll is answered at all is the delivery guard's; see tst_delivery_guard.)
#include "recording_link.h"

#include <QTest>

class TestReplyDispatcher : public QObject {
    Q_OBJECT
private slots:
    void poll() {
        LinkFixture f;
        f.poll();
        QVERIFY(f.rec.written.isEmpty()); // nothing queued, nothing sent
        QCOMPARE(f.rec.log, QStringList{"Установлена связь с модемом."});
        QCOMPARE(f.rec.calls, QStringList{"OnLinkUp"});
        QCOMPARE(f.rec.watchdogRestarts, 1);
        QVERIFY(f.dispatcher.LinkUp);

        // Later polls answer with the head and never refresh by themselves; every poll restarts the
        // watchdog, answered or not.
        f.push(0x10);
        f.poll();
        f.poll();
        f.poll();
        QCOMPARE(f.rec.written, (QList<QByteArray>{Frame(0x10), Frame(0x10)}));
        QCOMPARE(f.rec.log.size(), 1);
        QCOMPARE(f.rec.calls.size(), 1);
        QCOMPARE(f.rec.watchdogRestarts, 4);
    }

    // The first poll is answered with the head as it stood; the refresh it starts goes out later.
    void firstPollAnswersBeforeRefreshing() {
        LinkFixture f;
        f.push(0x12);
        f.rec.queueSize = [&] { return f.queue.size(); };
        f.rec.onLinkUp = [&] { f.push(0x10); };
        f.poll();
        QCOMPARE(f.rec.written, QList<QByteArray>{Frame(0x12)});
        QCOMPARE(f.rec.calls, QStringList{"OnLinkUp@1"});

        // The first poll with nothing queued gets no answer, though its refresh has queued by the end of
        // the chunk; the refresh goes out at the next poll.
        LinkFixture g;
        g.rec.onLinkUp = [&] { g.push(0x10); };
        g.poll();
        QVERIFY(g.rec.written.isEmpty());
        g.poll();
        QCOMPARE(g.rec.written, QList<QByteArray>{Frame(0x10)});
    }

    // Head (type, payload), then a reply: the calls it makes in order, each with the queue's size at the
    // time (a trailing command keeps the queue from running empty), and the queue size after it.
    void replies_data() {
        QTest::addColumn<int>("headType");
        QTest::addColumn<QByteArray>("headPayload");
        QTest::addColumn<int>("replyType");
        QTest::addColumn<QByteArray>("replyPayload");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("sizeAfter");

        const QByteArray block = QByteArray::fromHex("2000 20") + QByteArray(32, '\x01');
        const QByteArray constants = QByteArray::fromHex("00001B") + QByteArray(27, '\0');
        // Handler first, then retire, for the file list.
        QTest::newRow("file count") << 0x10 << QByteArray() << 0x10 << QByteArray::fromHex("03")
                                    << QStringList{"OnFileCountReply:03@2"} << 1;
        QTest::newRow("file info") << 0x11 << QByteArray::fromHex("00") << 0x11 << QByteArray::fromHex("0000")
                                   << QStringList{"OnFileInfoReply:0000@2"} << 1;
        // A file info reply names its file; another file's (a late one) fills nothing.
        QTest::newRow("file info of another file")
            << 0x11 << QByteArray::fromHex("01") << 0x11 << QByteArray::fromHex("0000") << QStringList{} << 2;
        QTest::newRow("file info without index")
            << 0x11 << QByteArray::fromHex("00") << 0x11 << QByteArray() << QStringList{} << 2;
        QTest::newRow("free space") << 0x12 << QByteArray() << 0x12 << QByteArray::fromHex("3412")
                                    << QStringList{"OnFreeSpaceReply:3412@2"} << 1;
        QTest::newRow("erase") << 0x13 << QByteArray() << 0x13 << QByteArray()
                               << QStringList{"RequestStatus@2"} << 1;
        QTest::newRow("add file") << 0x15 << QByteArray(9, 'a') << 0x15 << QByteArray()
                                  << QStringList{"RequestStatus@2"} << 1;
        QTest::newRow("remove") << 0x14 << QByteArray::fromHex("02") << 0x14 << QByteArray() << QStringList{}
                                << 1;
        QTest::newRow("file data") << 0x16 << QByteArray(4, 'd') << 0x16 << QByteArray() << QStringList{}
                                   << 1;
        // Retire first, then the handler, for blocks and constants; the match looks at payload byte 0.
        QTest::newRow("write block") << 0x01 << block << 0x01 << QByteArray::fromHex("200000")
                                     << QStringList{} << 1;
        QTest::newRow("verify block") << 0x02 << block << 0x02 << QByteArray::fromHex("200000")
                                      << QStringList{"OnVerifyReply:200000@1"} << 1;
        QTest::newRow("verify constants") << 0x04 << constants << 0x04 << QByteArray::fromHex("000001")
                                          << QStringList{"OnVerifyReply:000001@1"} << 1;
        QTest::newRow("read constants")
            << 0x05 << constants << 0x05 << constants
            << QStringList{"OnReadConstantsReply:" + constants.toHex() + "@1"} << 1;
        QTest::newRow("write constants")
            << 0x03 << constants << 0x03 << QByteArray::fromHex("000000") << QStringList{} << 1;
        // Replies that do not match the head.
        QTest::newRow("late block reply")
            << 0x01 << block << 0x01 << QByteArray::fromHex("000000") << QStringList{} << 2;
        QTest::newRow("late verify still handled") << 0x02 << block << 0x02 << QByteArray::fromHex("000001")
                                                   << QStringList{"OnVerifyReply:000001@2"} << 2;
        QTest::newRow("block reply without payload")
            << 0x01 << block << 0x01 << QByteArray() << QStringList{} << 2;
        QTest::newRow("count while info heads")
            << 0x11 << QByteArray::fromHex("00") << 0x10 << QByteArray::fromHex("03") << QStringList{} << 2;
        QTest::newRow("free space while count heads")
            << 0x10 << QByteArray() << 0x12 << QByteArray::fromHex("0000") << QStringList{} << 2;
        QTest::newRow("unused type 0x07")
            << 0x10 << QByteArray() << 0x07 << QByteArray() << QStringList{} << 2;
        QTest::newRow("unused type 0x0F")
            << 0x10 << QByteArray() << 0x0F << QByteArray() << QStringList{} << 2;
        QTest::newRow("unused type 0x17")
            << 0x17 << QByteArray() << 0x17 << QByteArray() << QStringList{} << 2;
    }
    void replies() {
        QFETCH(int, headType);
        QFETCH(QByteArray, headPayload);
        QFETCH(int, replyType);
        QFETCH(QByteArray, replyPayload);
        QFETCH(QStringList, calls);
        QFETCH(int, sizeAfter);
        LinkFixture f;
        f.dispatcher.LinkUp = true;
        f.push(std::uint8_t(headType), headPayload);
        f.push(0x12); // keeps the job open
        f.poll();     // the head goes out: only a head that went out can be retired
        QCOMPARE(f.rec.written.size(), 1);
        f.rec.queueSize = [&] { return f.queue.size(); };
        f.receive(Frame(std::uint8_t(replyType), replyPayload));
        QCOMPARE(f.rec.calls, calls);
        QCOMPARE(f.queue.size(), sizeAfter);
        QVERIFY(f.rec.log.isEmpty());
        QCOMPARE(f.rec.written.size(), 1);
    }

    void repliesOnAnEmptyQueue() {
        LinkFixture f;
        for (int type : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16})
            f.receive(Frame(std::uint8_t(type), QByteArray(8, '\0')));
        QVERIFY(f.rec.calls.isEmpty());
        f.receive(Frame(0x02, QByteArray::fromHex("000001")));
        QCOMPARE(f.rec.calls, QStringList{"OnVerifyReply:000001"});
        QVERIFY(f.rec.log.isEmpty());
    }

    // The last verify reply ends the job (log, close) before its handler runs.
    void lastVerifyReplyEndsJobBeforeHandler() {
        LinkFixture f;
        f.dispatcher.LinkUp = true;
        f.push(0x02, QByteArray::fromHex("E0FF20") + QByteArray(32, '\0'));
        f.poll();
        f.receive(Frame(0x02, QByteArray::fromHex("E0FF00")));
        QCOMPARE(f.rec.log, QStringList{"Операция успешно завершена."});
        QCOMPARE(f.rec.calls, (QStringList{"JobCompleted", "OnVerifyReply:e0ff00"}));
    }

    // A reply retires only a head that has gone out: a late copy of the previous reply must not retire
    // the next command of the same type before it was even sent.
    void replyRetiresOnlyASentHead() {
        LinkFixture f;
        f.dispatcher.LinkUp = true;
        f.push(0x16, QByteArray::fromHex("1200 01 aa"));
        f.push(0x16, QByteArray::fromHex("1300 01 bb"));
        f.push(0x12);
        f.poll();
        f.receive(Frame(0x16));
        QCOMPARE(f.queue.size(), 2);
        f.receive(Frame(0x16)); // the same reply again
        QCOMPARE(f.queue.size(), 2);
        QCOMPARE(f.counters.unmatchedReplies, 1);
    }

    // An erase reply queues the refresh before retiring, so the job does not end there.
    void eraseReplyKeepsTheLinkOpen() {
        LinkFixture f;
        f.rec.onRequestStatus = [&] { f.push(0x10); };
        f.dispatcher.LinkUp = true;
        f.push(0x13);
        f.poll();
        f.receive(Frame(0x13));
        QVERIFY(f.rec.log.isEmpty());
        QCOMPARE(f.rec.closeCount, 0);
        QCOMPARE(f.queue.size(), 1);
        QCOMPARE(f.queue.head().Type, std::uint8_t(0x10));
    }

    // An add-file reply lands its refresh behind the data blocks still waiting.
    void addFileReplyQueuesRefreshBehindData() {
        LinkFixture f;
        f.rec.onRequestStatus = [&] { f.push(0x10); };
        f.push(0x15, QByteArray(9, 'h'));
        f.push(0x16, QByteArray(5, 'd'));
        f.push(0x16, QByteArray(5, 'e'));
        f.dispatcher.LinkUp = true;
        f.poll();
        f.receive(Frame(0x15));
        QCOMPARE(f.queue.size(), 3);
        QCOMPARE(f.queue.at(0).Type, std::uint8_t(0x16));
        QCOMPARE(f.queue.at(2).Type, std::uint8_t(0x10));
    }
};

QTEST_APPLESS_MAIN(TestReplyDispatcher)
#include "tst_reply_dispatcher.moc"
