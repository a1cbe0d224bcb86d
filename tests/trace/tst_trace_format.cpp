// Traffic traces without a port: cutting a direction's bytes into frames and skipped bytes however they
// were read, the lines written, and the reader, which refuses what it cannot trust.
#include "trace/frame_splitter.h"
#include "trace/trace_format.h"
#include "trace/traffic_trace.h"

#include "support/wire.h"

#include <QBuffer>
#include <QTest>

namespace {

// Signature 5C 59 54 57, then Length, type and checksum. The checksum is FF less the low byte of
// the sum before it: here the sum is 161, so FF - 61 = 9E.
const QByteArray Poll = QByteArray::fromHex("5C59545701009E");
// Type 10 raises the sum to 171, so the checksum is FF - 71 = 8E. fromHex skips the space.
const QByteArray FileCount = QByteArray::fromHex("5C5954570110 8E");

// "F:hex" for a frame, "S:hex" for skipped bytes.
QStringList Describe(const QList<FrameSplitter::Piece>& pieces) {
    // Flattening pieces to strings lets QCOMPARE check kind, order and bytes at once, and a
    // failure shows readable hex.
    QStringList out;
    for (const FrameSplitter::Piece& p : pieces)
        out << QString::fromLatin1((p.frame ? "F:" : "S:") + p.bytes.toHex().toUpper());
    return out;
}

// F and S must spell their text just as Describe does, upper-case hex included, since the rows
// compare the two as strings.
QString F(const QByteArray& bytes) {
    return QStringLiteral("F:") + QString::fromLatin1(bytes.toHex().toUpper());
}
QString S(const QByteArray& bytes) {
    return QStringLiteral("S:") + QString::fromLatin1(bytes.toHex().toUpper());
}

// Returns just the pieces this chunk settles. Undecided bytes stay in the splitter, so a stream's
// chunks must all go through the same one.
QList<FrameSplitter::Piece> Feed(FrameSplitter& s, const QByteArray& chunk) {
    return s.Feed(reinterpret_cast<const std::uint8_t*>(chunk.constData()), std::size_t(chunk.size()));
}

// The device stays empty, as it does in a record parsed from a line of bytes; otherwise the
// whole-record comparisons would fail.
TraceRecord Bytes(TraceDirection d, std::int64_t at, const QByteArray& bytes, bool damaged = false) {
    return TraceRecord{damaged ? TraceRecord::Kind::Damaged : TraceRecord::Kind::Frame, d, at, bytes, {}};
}
TraceRecord PortEvent(TraceRecord::Kind kind, std::int64_t at, const QString& device = {}) {
    return TraceRecord{kind, TraceDirection::Port, at, {}, device};
}

} // namespace

// Shown by QCOMPARE when records differ.
char* toString(const TraceRecord& r) {
    // QTest releases the text with delete[], which matches qstrdup's new[]. Trimming drops the
    // line's newline from the failure message.
    return qstrdup(FormatTraceRecord(r).trimmed().constData());
}

class TstTraceFormat : public QObject {
    Q_OBJECT
private slots:
    void splitsAsTheScannerDoes_data();
    void splitsAsTheScannerDoes();
    void frameSplitAtEveryByteComesOutOnceWhole();
    void linesAsWritten_data();
    void linesAsWritten();
    void recordedTraceReadsBack();
    void readerRefuses_data();
    void readerRefuses();
};

void TstTraceFormat::splitsAsTheScannerDoes_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    // One inner list per chunk, empty where the chunk settles nothing; the test indexes it by
    // chunk number, so both lists need the same length.
    QTest::addColumn<QList<QStringList>>("perChunk"); // what each chunk decides
    QTest::addColumn<QStringList>("atEnd");           // what Finish() gives

    QTest::newRow("one frame") << QList<QByteArray>{Poll} << QList<QStringList>{{F(Poll)}} << QStringList{};
    QTest::newRow("two frames in one read") << QList<QByteArray>{Poll + FileCount}
                                            << QList<QStringList>{{F(Poll), F(FileCount)}} << QStringList{};
    // Neighbouring skipped bytes come out as one piece, ahead of the frame that ends them.
    const QByteArray noise = QByteArray::fromHex("13A7");
    QTest::newRow("noise before a frame")
        << QList<QByteArray>{noise + Poll} << QList<QStringList>{{S(noise), F(Poll)}} << QStringList{};
    // The checksum should be 9E. All seven bytes are skipped as one piece, up to the next
    // signature.
    const QByteArray badPoll = QByteArray::fromHex("5C595457010000");
    QTest::newRow("bad checksum, then a good frame")
        << QList<QByteArray>{badPoll + FileCount} << QList<QStringList>{{S(badPoll), F(FileCount)}}
        << QStringList{};
    // Length 8 claims 14 bytes; a Poll lies inside them and the checksum fails.
    const QByteArray head = QByteArray::fromHex("5C5954570800");
    // The search resumes inside the failed 14 bytes, so the Poll is still found. The last byte,
    // 33, cannot begin a signature and is given up at once.
    QTest::newRow("a good frame inside a damaged one")
        << QList<QByteArray>{head + Poll + QByteArray::fromHex("33")}
        << QList<QStringList>{{S(head), F(Poll), S(QByteArray::fromHex("33"))}} << QStringList{};
    // A false Length of 32 holds everything behind it until 38 bytes are there.
    const QByteArray falseHead = QByteArray::fromHex("5C59545720");
    // The false head and the Poll make 5 + 7 = 12 bytes; 26 more reach 38, which is signature 4,
    // Length 1, the claimed 32 and checksum 1. Only then can the checksum fail and free the Poll.
    const QByteArray zeros(26, '\0');
    QTest::newRow("a false Length holds until its bytes are there")
        << QList<QByteArray>{falseHead + Poll, zeros}
        << QList<QStringList>{{}, {S(falseHead), F(Poll), S(zeros)}} << QStringList{};
    // With Length 0 there is no type byte: six bytes in all, checksum FF - 60 = 9F, and still an
    // intact frame.
    const QByteArray untyped = QByteArray::fromHex("5C595457009F");
    QTest::newRow("a frame of Length 0")
        << QList<QByteArray>{untyped} << QList<QStringList>{{F(untyped)}} << QStringList{};
    QTest::newRow("a signature's start at the end waits; the stream's end gives it up")
        << QList<QByteArray>{QByteArray::fromHex("135C59")}
        << QList<QStringList>{{S(QByteArray::fromHex("13"))}} << QStringList{S(QByteArray::fromHex("5C59"))};
    // The signature and Length alone prove nothing, so Feed returns no piece and Finish hands the
    // five bytes over as skipped.
    QTest::newRow("an unfinished frame at the end")
        << QList<QByteArray>{FileCount.left(5)} << QList<QStringList>{{}}
        << QStringList{S(FileCount.left(5))};
}

void TstTraceFormat::splitsAsTheScannerDoes() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QStringList>, perChunk);
    QFETCH(QStringList, atEnd);
    // One splitter serves the whole row, carrying bytes held from one chunk into the next.
    FrameSplitter splitter;
    for (qsizetype i = 0; i < chunks.size(); ++i)
        QCOMPARE(Describe(Feed(splitter, chunks[i])), perChunk[i]);
    QCOMPARE(Describe(splitter.Finish()), atEnd);
    // Finish must leave nothing held back, whatever the row fed.
    QCOMPARE(splitter.pending(), 0);
}

void TstTraceFormat::frameSplitAtEveryByteComesOutOnceWhole() {
    // Eight payload bytes give Length 9 and a frame of 15 bytes, so the cuts run from 1 to 14 and
    // neither part is ever empty.
    const QByteArray frame = Frame(0x11, QByteArray::fromHex("0300020010000541"));
    for (qsizetype cut = 1; cut < frame.size(); ++cut) {
        FrameSplitter splitter;
        QVERIFY2(Feed(splitter, frame.left(cut)).isEmpty(), qPrintable(QString::number(cut)));
        // The Poll behind the second part shows that the splitter stopped exactly at the frame's
        // end and kept no stale bytes.
        QCOMPARE(Describe(Feed(splitter, frame.mid(cut) + Poll)), (QStringList{F(frame), F(Poll)}));
    }
    // Byte by byte: the frame comes with its last byte, not before.
    FrameSplitter splitter;
    // The first 14 calls must return nothing and the fifteenth the whole frame.
    for (qsizetype i = 0; i < frame.size(); ++i)
        QCOMPARE(Describe(Feed(splitter, frame.mid(i, 1))),
                 i + 1 == frame.size() ? QStringList{F(frame)} : QStringList{});
}

void TstTraceFormat::linesAsWritten_data() {
    QTest::addColumn<TraceRecord>("record");
    QTest::addColumn<QByteArray>("line");
    // A line is the direction sign, the time in microseconds, the bytes in hex and the frame's
    // name, ended by a newline.
    QTest::newRow("poll") << Bytes(TraceDirection::ModemToHost, 1520, Poll)
                          << QByteArray("< 1520 5C 59 54 57 01 00 9E Poll\n");
    QTest::newRow("host frame") << Bytes(TraceDirection::HostToModem, 1610, FileCount)
                                << QByteArray("> 1610 5C 59 54 57 01 10 8E GetFileCount\n");
    // A type without a name is written as its hex number.
    QTest::newRow("unused type") << Bytes(TraceDirection::ModemToHost, 7, Frame(0x17))
                                 << QByteArray("< 7 5C 59 54 57 01 17 87 type-17\n");
    QTest::newRow("Length 0") << Bytes(TraceDirection::ModemToHost, 8, QByteArray::fromHex("5C595457009F"))
                              << QByteArray("< 8 5C 59 54 57 00 9F untyped\n");
    // For damaged bytes the closing word is "damaged" in place of a frame name; the reader needs
    // it to accept bytes that form no intact frame.
    QTest::newRow("damaged") << Bytes(TraceDirection::ModemToHost, 22010, QByteArray::fromHex("13A7"), true)
                             << QByteArray("< 22010 13 A7 damaged\n");
    QTest::newRow("open") << PortEvent(TraceRecord::Kind::Open, 0, QStringLiteral("/dev/pts/3"))
                          << QByteArray("* 0 open /dev/pts/3\n");
    QTest::newRow("close") << PortEvent(TraceRecord::Kind::Close, 30500) << QByteArray("* 30500 close\n");
    QTest::newRow("lost") << PortEvent(TraceRecord::Kind::Lost, 30501) << QByteArray("* 30501 lost\n");
}

void TstTraceFormat::linesAsWritten() {
    QFETCH(TraceRecord, record);
    QFETCH(QByteArray, line);
    QCOMPARE(FormatTraceRecord(record), line);
    QString error;
    // The reader demands the header first, so it is put before the line. Reading back must give an
    // equal record, which ties the writer and the reader to one format.
    const auto back = ParseTrace(TraceHeader() + line, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(*back, QList<TraceRecord>{record});
}

// The tap as the port calls it: chunks cut anywhere, noise, both directions, a close; each line one whole
// frame with the time its last byte came, and what was left unfinished marked damaged at the end.
void TstTraceFormat::recordedTraceReadsBack() {
    // A large start time shows that the trace stores times relative to it: an event at t0 + 10
    // must read back as 10.
    const std::int64_t t0 = 5'000'000;
    const QByteArray reply = Frame(0x10, QByteArray::fromHex("04"));
    // Declared outside the block because the buffer writes into it and it is read after the trace
    // is gone. The block's end destroys the trace, which brings out the last unfinished bytes.
    QByteArray text;
    {
        auto buffer = std::make_unique<QBuffer>(&text);
        QVERIFY(buffer->open(QIODevice::WriteOnly));
        TrafficTrace trace(std::move(buffer), t0);
        const auto read = [&](const QByteArray& b, std::int64_t at) {
            trace.Read(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size()), t0 + at);
        };
        trace.Opened(QStringLiteral("/dev/ttyUSB0"), t0 + 10);
        // FF is settled in this read and keeps time 100. The Poll's first three bytes wait, so the
        // Poll is recorded at 130, when its last byte comes.
        read(QByteArray::fromHex("FF") + Poll.left(3), 100);
        read(Poll.mid(3), 130);
        trace.Written(reinterpret_cast<const std::uint8_t*>(FileCount.constData()), 7, t0 + 150);
        // One chunk holds a whole reply and the start of a Poll. The reply is recorded at 400; the
        // Poll is completed 20 ms later and takes that time.
        read(reply + Poll.left(2), 400);
        read(Poll.mid(2), 20'400);
        trace.Closed(t0 + 20'500);
        // Four bytes after the close are never completed, so they must appear as a damaged record
        // at 20600, behind the Close.
        read(FileCount.left(4), 20'600);
    }
    QVERIFY(text.startsWith("ostrand-trace 1\n# started "));
    QString error;
    const auto records = ParseTrace(text, &error);
    QVERIFY2(records, qPrintable(error));
    const auto M = TraceDirection::ModemToHost;
    const QList<TraceRecord> expected{
        PortEvent(TraceRecord::Kind::Open, 10, QStringLiteral("/dev/ttyUSB0")),
        Bytes(M, 100, QByteArray::fromHex("FF"), true),
        Bytes(M, 130, Poll),
        Bytes(TraceDirection::HostToModem, 150, FileCount),
        Bytes(M, 400, reply),
        Bytes(M, 20'400, Poll),
        PortEvent(TraceRecord::Kind::Close, 20'500),
        Bytes(M, 20'600, FileCount.left(4), true),
    };
    QCOMPARE(*records, expected);
}

void TstTraceFormat::readerRefuses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QByteArray h = TraceHeader();
    QTest::newRow("no header") << QByteArray("< 1 5C 59 54 57 01 00 9E Poll\n")
                               << "line 1: not a traffic trace";
    QTest::newRow("another version") << QByteArray("ostrand-trace 2\n") << "line 1: trace version 2";
    QTest::newRow("unknown direction") << h + "? 1 5C Poll\n"
                                       << "line 2: unknown direction";
    QTest::newRow("bad time") << h + "< x1 5C 59 54 57 01 00 9E Poll\n"
                              << "line 2: bad time";
    QTest::newRow("time goes back")
        << h + "< 5 5C 59 54 57 01 00 9E Poll\n# note\n< 4 5C 59 54 57 01 00 9E Poll\n"
        << "line 4: time goes back";
    QTest::newRow("not hex") << h + "< 1 5C 59 54 5G 01 00 9E Poll\n"
                             << "line 2: \"5G\" is not a byte";
    // The right checksum is 9E; a mismatch is accepted only on a line marked damaged.
    QTest::newRow("checksum wrong, not marked damaged") << h + "< 1 5C 59 54 57 01 00 9F Poll\n"
                                                        << "line 2: the bytes are no intact frame";
    QTest::newRow("frame under another name") << h + "< 1 5C 59 54 57 01 00 9E GetFileCount\n"
                                              << "line 2: the frame is Poll, not GetFileCount";
    QTest::newRow("no bytes") << h + "< 1 damaged\n"
                              << "line 2: no bytes";
    QTest::newRow("unknown port event") << h + "* 1 reset\n"
                                        << "line 2: unknown port event";
    // A replay turns times into nanoseconds on the system's clock.
    QTest::newRow("time near 2^63") << h + "< 9223372036854775000 5C 59 54 57 01 00 9E Poll\n"
                                    << "line 2: time 9223372036854775000 is beyond a century";
}

void TstTraceFormat::readerRefuses() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!ParseTrace(text, &why));
    // Only the start of the message is compared, so a row may leave out its tail. The time near
    // 2^63 still fits 64 bits as microseconds, but multiplied by 1000 it would overflow, hence its
    // refusal here.
    QVERIFY2(why.startsWith(error), qPrintable(why));
}

// Runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TstTraceFormat)
#include "tst_trace_format.moc"
