// Frame checksum and the receive scanner: reassembly across chunks, resynchronisation, large chunks.
#include "link/frame.h"
#include "link/rx_scanner.h"
#include "recording_link.h"

#include <QTest>

namespace {

// Records each dispatched frame from its Length byte through its last payload byte.
class RecordingSink : public FrameSink {
public:
    QList<QByteArray> frames;
    std::function<void()> onFrame;
    void DispatchFrame(FrameView frame) override {
        frames << QByteArray(reinterpret_cast<const char*>(frame.data() + LengthAt), frame.length() + 1);
        if (onFrame)
            onFrame();
    }
};

QByteArray body(const QByteArray& frame) {
    return frame.mid(4, frame.size() - 5);
}

void feed(RxScanner& scanner, const QByteArray& bytes) {
    scanner.Receive(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

} // namespace

class TestFrameScanner : public QObject {
    Q_OBJECT
private slots:
    void checksumOfGetFileCount() {
        std::uint8_t frame[MaxFrameSize] = {0x5C, 0x59, 0x54, 0x57, 0x01, 0x10, 0x8E};
        QCOMPARE(FrameChecksum(frame), std::uint8_t(0x8E));
        QVERIFY(IsFrameValid(frame));
        for (int i = 0; i < 7; ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                std::uint8_t damaged[MaxFrameSize] = {};
                std::copy(frame, frame + 7, damaged);
                damaged[i] ^= std::uint8_t(1u << bit);
                QVERIFY2(!IsFrameValid(damaged),
                         qPrintable(QStringLiteral("byte %1 bit %2").arg(i).arg(bit)));
            }
        }
    }

    void buildFrame() {
        std::uint8_t out[MaxFrameSize];
        QCOMPARE(BuildFrame(0x10, {}, out), 7);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 7), QByteArray::fromHex("5C595457 01 10 8E"));

        std::uint8_t payload[35];
        for (int i = 0; i < 35; ++i)
            payload[i] = std::uint8_t(i * 7);
        QCOMPARE(BuildFrame(0x01, payload, out), 42);
        const QByteArray built(reinterpret_cast<char*>(out), 42);
        QCOMPARE(built, Frame(0x01, QByteArray(reinterpret_cast<char*>(payload), 35)));
        QVERIFY(IsFrameValid(out));
    }

    void scan_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("expected");

        const QByteArray a = Frame(0x10, QByteArray::fromHex("03"));
        const QByteArray b = Frame(0x11, QByteArray::fromHex("000002000A000341 4243"));
        const QByteArray c = Frame(0x00);
        QByteArray bad = b;
        bad[bad.size() - 1] = char(bad.back() ^ 0x01);

        QTest::newRow("several frames in one chunk")
            << QList<QByteArray>{a + b + c} << QList{body(a), body(b), body(c)};
        QTest::newRow("noise before a frame")
            << QList<QByteArray>{QByteArray::fromHex("00FF5C5C59 5459") + a} << QList{body(a)};
        QTest::newRow("bad checksum dropped, next frame found")
            << QList<QByteArray>{bad + a} << QList{body(a)};
        // A damaged frame whose bytes contain a complete good frame: the search resumes after the bad
        // signature.
        QByteArray shell = Frame(0x12, QByteArray(20, 'x'));
        shell.replace(8, c.size(), c);
        shell[shell.size() - 1] = char(shell.back() ^ 0x55);
        QTest::newRow("good frame inside a damaged one") << QList<QByteArray>{shell} << QList{body(c)};
        // Length 0: six bytes and no Type; consumed without a dispatch once 7 bytes are there.
        QTest::newRow("length 0 frame consumed")
            << QList<QByteArray>{QByteArray::fromHex("5C59545700 9F") + a} << QList{body(a)};
        QTest::newRow("seven-byte frame on its last byte")
            << QList<QByteArray>{c.left(6), c.right(1)} << QList{body(c)};
        // A false signature claiming 255 bytes holds the scan until that many have arrived, then is skipped.
        QByteArray falseSig = QByteArray::fromHex("5C595457FF");
        QTest::newRow("false signature in noise")
            << QList<QByteArray>{falseSig + a, QByteArray(300, '\x11') + b} << QList{body(a), body(b)};
    }
    void scan() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, expected);
        RecordingSink sink;
        RxScanner scanner(sink);
        for (const QByteArray& chunk : chunks)
            feed(scanner, chunk);
        QCOMPARE(sink.frames, expected);
    }

    // A frame split at any byte, over any number of events, is dispatched once, when its checksum arrives.
    void splitAtEveryByte() {
        const QByteArray f = Frame(0x05, QByteArray::fromHex("00001B") + QByteArray(27, '\x42'));
        for (int cut = 1; cut < f.size(); ++cut) {
            RecordingSink sink;
            RxScanner scanner(sink);
            feed(scanner, f.left(cut));
            QVERIFY(sink.frames.isEmpty());
            feed(scanner, f.mid(cut));
            QCOMPARE(sink.frames, QList{body(f)});
        }
        RecordingSink sink;
        RxScanner scanner(sink);
        for (char byte : f) {
            QVERIFY(sink.frames.isEmpty());
            feed(scanner, QByteArray(1, byte));
        }
        QCOMPARE(sink.frames, QList{body(f)});
    }

    // One receive event larger than the buffer: every frame in it arrives, in order, and the buffer never
    // holds more than its capacity.
    void chunkLargerThanBuffer() {
        QByteArray stream;
        QList<QByteArray> expected;
        for (int i = 0; stream.size() < 32768 - 300; ++i) {
            const QByteArray f = Frame(0x01, QByteArray(3, char(i)) + QByteArray(i % 40, char(i * 3)));
            stream += QByteArray(i % 5, '\x5C') + f;
            expected << body(f);
        }
        // A frame cut by the end of the chunk completes with the next one.
        const QByteArray tail = Frame(0x12, QByteArray::fromHex("3412"));
        stream.resize(32768, '\0');
        stream.replace(stream.size() - 3, 3, tail.left(3));
        RecordingSink sink;
        RxScanner scanner(sink);
        feed(scanner, stream);
        QVERIFY(scanner.fillLevel() <= RxScanner::Capacity);
        QCOMPARE(sink.frames, expected);
        feed(scanner, tail.mid(3));
        QCOMPARE(sink.frames.size(), expected.size() + 1);
        QCOMPARE(sink.frames.last(), body(tail));
    }

    // A frame whose handler closes the port drops the rest of its chunk, a frame cut by the chunk's end
    // included: none of it may reach the link opened next. The next chunk is scanned as usual.
    void discardDuringDispatch() {
        const QByteArray first = Frame(0x10, QByteArray::fromHex("02"));
        const QByteArray late = Frame(0x10, QByteArray::fromHex("05"));
        const QByteArray next = Frame(0x12, QByteArray::fromHex("3412"));
        RecordingSink sink;
        RxScanner scanner(sink);
        sink.onFrame = [&] {
            if (sink.frames.size() == 1)
                scanner.Discard();
        };
        feed(scanner, first + late + next.left(4));
        QCOMPARE(sink.frames, QList{body(first)});
        QCOMPARE(scanner.fillLevel(), 0);
        feed(scanner, next);
        QCOMPARE(sink.frames, (QList{body(first), body(next)}));
    }
};

QTEST_APPLESS_MAIN(TestFrameScanner)
#include "tst_frame_scanner.moc"
