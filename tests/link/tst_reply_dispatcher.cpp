// Reply dispatch: the message-type table, which frame a reply answers, the order of handler and
// retirement, and the polls. (When a poll is answered at all is the delivery guard's; see
// tst_delivery_guard.)
#include "recording_link.h"

#include "link/message_types.h"

#include <QTest>

class TestReplyDispatcher : public QObject {
    Q_OBJECT
private slots:
    // The table: every code the link uses once, its keying, what carrying it out twice does and what it
    // means to the number of stored files.
    void messageTable_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<bool>("idempotent");
        QTest::addColumn<int>("step");
        QTest::addColumn<FileCount>("count");
        QTest::newRow("WriteProgram") << 0x01 << true << true << 0 << FileCount::Unchanged;
        QTest::newRow("VerifyProgram") << 0x02 << true << true << 0 << FileCount::Unchanged;
        QTest::newRow("WriteConstants") << 0x03 << true << true << 0 << FileCount::Unchanged;
        QTest::newRow("VerifyConstants") << 0x04 << true << true << 0 << FileCount::Unchanged;
        QTest::newRow("ReadConstants") << 0x05 << true << true << 0 << FileCount::Unchanged;
        QTest::newRow("GetFileCount") << 0x10 << false << true << 0 << FileCount::Tells;
        QTest::newRow("GetFileInfo") << 0x11 << true << true << 0 << FileCount::Unchanged;
        QTest::newRow("GetFreeSpace") << 0x12 << false << true << 0 << FileCount::Unchanged;
        QTest::newRow("EraseFiles") << 0x13 << false << true << 0 << FileCount::Empties;
        QTest::newRow("RemoveFile") << 0x14 << false << false << -1 << FileCount::RemovesOne;
        QTest::newRow("AddFile") << 0x15 << false << false << 1 << FileCount::AddsOne;
        QTest::newRow("WriteFileData") << 0x16 << false << true << 0 << FileCount::Unchanged;
    }
    void messageTable() {
        QFETCH(int, code);
        QFETCH(bool, keyed);
        QFETCH(bool, idempotent);
        QFETCH(int, step);
        QFETCH(FileCount, count);
        QCOMPARE(QString::fromLatin1(MsgTypeName(std::uint8_t(code))),
                 QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(IsKeyed(std::uint8_t(code)), keyed);
        QCOMPARE(IsIdempotent(std::uint8_t(code)), idempotent);
        QCOMPARE(FileCountStep(std::uint8_t(code)), step);
        QCOMPARE(FileCountOf(std::uint8_t(code)), count);
        for (int unused : {0x06, 0x0F, 0x17, 0xFF})
            QVERIFY(!IsKnownType(std::uint8_t(unused)));
    }

    void poll() {
        LinkFixture f;
        f.poll();
        QVERIFY(f.rec.written.isEmpty()); // nothing queued, nothing sent
        QCOMPARE(f.rec.log, QStringList{"Установлена связь с модемом."});
        QCOMPARE(f.rec.calls, QStringList{"Poll"});
        QCOMPARE(f.rec.watchdogRestarts, 1);
        QVERIFY(f.dispatcher.LinkUp);

        // Later polls are told to the handlers without the line, and every poll restarts the watchdog,
        // answered or not.
        f.push(0x10);
        f.poll();
        f.poll();
        f.poll();
        QCOMPARE(f.rec.written, (QList<QByteArray>{Frame(0x10), Frame(0x10)}));
        QCOMPARE(f.rec.log.size(), 1);
        QCOMPARE(f.rec.calls.size(), 4);
        QCOMPARE(f.rec.watchdogRestarts, 4);
    }

    // The first poll is answered with the head as it stood; what its handler queues goes out later.
    void pollIsAnsweredWithTheHeadAsItStood() {
        LinkFixture f;
        f.rec.onPoll = [&] { f.push(0x10); };
        f.poll();
        QVERIFY(f.rec.written.isEmpty());
        f.rec.onPoll = {};
        f.poll();
        QCOMPARE(f.rec.written, QList<QByteArray>{Frame(0x10)});
    }

    // Head (type, payload), then a reply: the calls it makes in order, each with the queue's size at the
    // time, and the queue size after it.
    void replies_data() {
        QTest::addColumn<int>("headType");
        QTest::addColumn<QByteArray>("headPayload");
        QTest::addColumn<int>("replyType");
        QTest::addColumn<QByteArray>("replyPayload");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("sizeAfter");

        const QByteArray block = QByteArray::fromHex("2000 20") + QByteArray(32, '\x01');
        const QByteArray constants = QByteArray::fromHex("00001B") + QByteArray(27, '\0');
        // The handlers see the head's reply before it is retired, for every type.
        QTest::newRow("file count") << 0x10 << QByteArray() << 0x10 << QByteArray::fromHex("03")
                                    << QStringList{"Reply:10:03@2", "Retired@1"} << 1;
        QTest::newRow("file info") << 0x11 << QByteArray::fromHex("00") << 0x11 << QByteArray::fromHex("0000")
                                   << QStringList{"Reply:11:0000@2", "Retired@1"} << 1;
        QTest::newRow("free space") << 0x12 << QByteArray() << 0x12 << QByteArray::fromHex("3412")
                                    << QStringList{"Reply:12:3412@2", "Retired@1"} << 1;
        QTest::newRow("erase") << 0x13 << QByteArray() << 0x13 << QByteArray()
                               << QStringList{"Reply:13:@2", "Retired@1"} << 1;
        QTest::newRow("add file") << 0x15 << QByteArray(9, 'a') << 0x15 << QByteArray()
                                  << QStringList{"Reply:15:@2", "Retired@1"} << 1;
        QTest::newRow("remove") << 0x14 << QByteArray::fromHex("02") << 0x14 << QByteArray()
                                << QStringList{"Reply:14:@2", "Retired@1"} << 1;
        QTest::newRow("file data") << 0x16 << QByteArray(4, 'd') << 0x16 << QByteArray()
                                   << QStringList{"Reply:16:@2", "Retired@1"} << 1;
        QTest::newRow("write block") << 0x01 << block << 0x01 << QByteArray::fromHex("200000")
                                     << QStringList{"Reply:01:200000@2", "Retired@1"} << 1;
        QTest::newRow("verify block") << 0x02 << block << 0x02 << QByteArray::fromHex("200001")
                                      << QStringList{"Reply:02:200001@2", "Retired@1"} << 1;
        QTest::newRow("read constants")
            << 0x05 << constants << 0x05 << constants
            << QStringList{"Reply:05:" + constants.toHex() + "@2", "Retired@1"} << 1;
        // Replies that answer nothing of ours on its way: they reach no handler.
        QTest::newRow("another block's reply")
            << 0x01 << block << 0x01 << QByteArray::fromHex("000000") << QStringList{} << 2;
        QTest::newRow("another file's info")
            << 0x11 << QByteArray::fromHex("01") << 0x11 << QByteArray::fromHex("0000") << QStringList{} << 2;
        QTest::newRow("block reply without payload")
            << 0x01 << block << 0x01 << QByteArray() << QStringList{} << 2;
        QTest::newRow("count while info heads")
            << 0x11 << QByteArray::fromHex("00") << 0x10 << QByteArray::fromHex("03") << QStringList{} << 2;
        QTest::newRow("unused type 0x07")
            << 0x10 << QByteArray() << 0x07 << QByteArray() << QStringList{} << 2;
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
        f.poll();     // the head goes out: only a frame that went out can be answered
        QCOMPARE(f.rec.written.size(), 1);
        f.rec.queueSize = [&] { return f.queue.size(); };
        f.receive(Frame(std::uint8_t(replyType), replyPayload));
        QCOMPARE(f.rec.replies(), calls);
        QCOMPARE(f.queue.size(), sizeAfter);
        QVERIFY(f.rec.log.isEmpty());
        QCOMPARE(f.rec.written.size(), 1);
    }

    // Before anything went out, no reply answers anything.
    void repliesOnAnEmptyLine() {
        LinkFixture f;
        for (int type : {0x02, 0x05, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16})
            f.receive(Frame(std::uint8_t(type), QByteArray(8, '\0')));
        QVERIFY(f.rec.calls.isEmpty());
        QCOMPARE(f.counters.unmatchedReplies, 9);
    }

    // A handler that ends the job (drops the queue) is not followed by a retirement of another command.
    void handlerThatClearsTheQueueRetiresNothing() {
        LinkFixture f;
        f.dispatcher.LinkUp = true;
        f.push(0x02, QByteArray::fromHex("E0FF20") + QByteArray(32, '\0'));
        f.push(0x02, QByteArray::fromHex("000020") + QByteArray(32, '\0'));
        f.rec.onHeadReply = [&](std::uint8_t, ReplyPayload) {
            f.queue.ClearQueue();
            f.push(0x10); // the next job's first command
        };
        f.poll();
        f.receive(Frame(0x02, QByteArray::fromHex("E0FF01")));
        QCOMPARE(f.queue.size(), 1);
        QCOMPARE(f.queue.head().Type, std::uint8_t(0x10));
        QVERIFY(!f.rec.calls.contains("Retired"));
    }

    // A reply answers only a frame that went out: the same reply twice retires one command.
    void secondReplyRetiresNothingMore() {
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
};

QTEST_APPLESS_MAIN(TestReplyDispatcher)
#include "tst_reply_dispatcher.moc"
