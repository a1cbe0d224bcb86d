// The command queue: indicator values, completion and clearing, and the outgoing frame.
#include "recording_link.h"

#include <QTest>

class TestCommandQueue : public QObject {
    Q_OBJECT
private slots:
    void pushAndRetireDrivesTheIndicator() {
        LinkFixture f;
        f.push(0x10);
        QCOMPARE(f.rec.barMaximum, 1);
        QCOMPARE(f.rec.barPosition, 1);
        f.push(0x12);
        f.push(0x14, QByteArray(1, '\x02'));
        QCOMPARE(f.rec.barMaximum, 3);
        QCOMPARE(f.rec.barPosition, 3);
        QList<int> positions;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(f.rec.log.isEmpty());
            f.queue.CompleteHeadCommand();
            positions << f.rec.barPosition;
            QCOMPARE(f.rec.barMaximum, 3);
        }
        QCOMPARE(positions, (QList<int>{2, 1, 0}));
        QVERIFY(f.queue.empty());
        // What an empty queue means is the job's to say: the queue itself logs nothing.
        QVERIFY(f.rec.log.isEmpty());
    }

    // Pushes made in one go tell the indicator once, at the end of the outermost run: the bar ends full
    // with the run's last count, as if each push had been shown.
    void pushRunTellsTheIndicatorOnce() {
        LinkFixture f;
        int told = 0;
        f.push(0x10);
        const int maximumBefore = f.rec.barMaximum;
        {
            const CommandQueue::PushRun outer(f.queue);
            {
                const CommandQueue::PushRun inner(f.queue);
                f.push(0x11, QByteArray(1, '\0'));
                f.push(0x11, QByteArray(1, '\1'));
            }
            QCOMPARE(f.rec.barMaximum, maximumBefore); // an inner run's end tells nothing yet
            f.push(0x12);
            told = f.rec.barMaximum;
        }
        QCOMPARE(told, maximumBefore);
        QCOMPARE(f.rec.barMaximum, 4);
        QCOMPARE(f.rec.barPosition, 4);
        QCOMPARE(f.queue.size(), 4);
        {
            const CommandQueue::PushRun empty(f.queue); // a run without a push tells nothing
            f.rec.barMaximum = -1;
        }
        QCOMPARE(f.rec.barMaximum, -1);
    }

    void retiringKeepsOrder() {
        LinkFixture f;
        for (int i = 0; i < 5; ++i)
            f.push(0x11, QByteArray(1, char(i)));
        f.queue.CompleteHeadCommand();
        f.queue.CompleteHeadCommand();
        f.push(0x12);
        QCOMPARE(f.queue.size(), 4);
        QCOMPARE(f.queue.head().Payload[0], std::uint8_t(2));
        QCOMPARE(f.queue.at(2).Payload[0], std::uint8_t(4));
        QCOMPARE(f.queue.at(3).Type, std::uint8_t(0x12));
        QCOMPARE(f.rec.barMaximum, 4);
    }

    void clearQueue() {
        LinkFixture f;
        f.queue.ClearQueue();
        QVERIFY(f.rec.log.isEmpty());
        QCOMPARE(f.rec.barPosition, 0);
        QCOMPARE(f.rec.barMaximum, 100); // untouched

        f.push(0x10);
        f.push(0x12);
        f.queue.ClearQueue();
        QCOMPARE(f.rec.log, QStringList{"Очередь команд очищена!"});
        QCOMPARE(f.rec.barPosition, 0);
        QCOMPARE(f.rec.barMaximum, 2);
        QVERIFY(f.queue.empty());
    }

    void sendHeadCommand_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("no payload") << QByteArray();
        QTest::newRow("one byte") << QByteArray(1, '\x07');
        QTest::newRow("firmware block") << QByteArray::fromHex("2000 20") + QByteArray(32, '\xA5');
        QTest::newRow("longest payload") << QByteArray(249, '\x33');
    }
    void sendHeadCommand() {
        QFETCH(QByteArray, payload);
        LinkFixture f;
        f.queue.SendHeadCommand();
        QVERIFY(f.rec.written.isEmpty()); // nothing to answer with
        QByteArray caller = payload;
        f.push(0x16, caller);
        caller.fill('\0'); // the queue holds its own copy
        f.queue.SendHeadCommand();
        f.queue.SendHeadCommand();
        const QByteArray expected = Frame(0x16, payload);
        QCOMPARE(expected.size(), payload.size() + 7);
        QCOMPARE(f.rec.written, (QList<QByteArray>{expected, expected}));
        QCOMPARE(f.queue.size(), 1); // the head stays until its reply
    }

    void refusesLengthsThatCannotBeFramed_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("0") << 0;
        QTest::newRow("251") << 251;
        QTest::newRow("255") << 255;
    }
    void refusesLengthsThatCannotBeFramed() {
        QFETCH(int, length);
        LinkFixture f;
        const QByteArray data(255, '\x01');
        QVERIFY(!f.queue.PushCommand(0x16, reinterpret_cast<const std::uint8_t*>(data.constData()),
                                     std::uint8_t(length)));
        QVERIFY(f.queue.empty());
        QCOMPARE(f.rec.log.size(), 1);
        QCOMPARE(f.rec.barMaximum, 100);
    }

    // A 64 KiB firmware job queues 4097 commands; they come out in order however the front is compacted.
    void longJobKeepsOrder() {
        LinkFixture f;
        for (int i = 0; i < 4097; ++i)
            f.push(0x01, QByteArray(1, char(i)) + QByteArray(1, char(i >> 8)));
        for (int i = 0; i < 4097; ++i) {
            QCOMPARE(f.queue.head().Payload[0] | (f.queue.head().Payload[1] << 8), i & 0xFFFF);
            if (i % 1000 == 999)
                f.push(0x12); // pushes in the middle of the job still land at the back
            f.queue.CompleteHeadCommand();
        }
        QCOMPARE(f.queue.size(), 4);
        QCOMPARE(f.queue.head().Type, std::uint8_t(0x12));
    }
};

QTEST_APPLESS_MAIN(TestCommandQueue)
#include "tst_command_queue.moc"
