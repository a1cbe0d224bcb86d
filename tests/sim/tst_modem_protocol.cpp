// The simulated modem's memory and its side of the link, driven with hand-built host frames.
#include "link/text_1251.h"
#include "sim/modem_protocol.h"
#include "sim/panel_device.h"
#include "sim/sim_stats.h"

#include <QJsonArray>
#include <QTest>

#include "support/wire.h"

namespace {

// Builds the header stored in front of a file's data, low byte first: type (2 bytes), total size
// (2), name length (1), name, data size (2). The fixed parts make 7 bytes and the total covers
// header and data: an 11-byte name with 40 bytes of data gives 40 + 11 + 7 = 58.
QByteArray Header(std::uint16_t type, const QByteArray& name, int dataSize) {
    QByteArray h;
    const int total = dataSize + int(name.size()) + 7;
    h.append(char(type & 0xFF)).append(char(type >> 8)).append(char(total & 0xFF)).append(char(total >> 8));
    h.append(char(name.size())).append(name).append(char(dataSize & 0xFF)).append(char(dataSize >> 8));
    return h;
}

// Fills n bytes with a repeatable pattern. As 37 is odd, the values repeat only after 256 bytes,
// so a block stored at the wrong place does not look right by chance.
QByteArray Pattern(int n, int seed) {
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 37 + seed);
    return b;
}

// Only scans the bytes for frames; nothing reaches the panel until a frame is handed to CarryOut.
std::vector<HostFrame> Receive(ModemProtocol& modem, const QByteArray& bytes) {
    return modem.Receive(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
}

// Feeds one chunk, carries out what it holds and returns the replies the modem would send, concatenated.
QByteArray Talk(ModemProtocol& modem, const QByteArray& bytes) {
    QByteArray replies;
    // The whole chunk is scanned before its first frame is carried out, and the frames then run in
    // the order they arrived.
    for (const HostFrame& f : Receive(modem, bytes))
        replies += modem.CarryOut(f);
    return replies;
}

} // namespace

// Most tests send frames through Talk and then check both the reply and the device behind the
// modem. Types 0x01 to 0x05 write and verify program memory, then write, verify and read the
// constants; 0x10 to 0x16 count files, describe one, give free space, erase all, remove one, add
// one and fill it with data.
class TestModemProtocol : public QObject {
    Q_OBJECT
private slots:
    void uploadThenListing() {
        PanelDevice device(1000);
        ModemProtocol modem(device);
        const QByteArray name = ToWin1251(QStringLiteral("C:\\ПЛАН.YP1"));
        // Windows-1251 takes one byte a letter, so 11 characters are 11 bytes. The offsets below
        // rely on it: the header is 7 + 11 = 18 bytes long.
        QCOMPARE(name.size(), 11);
        const QByteArray data = Pattern(40, 3);
        const QByteArray header = Header(2, name, int(data.size()));

        // Adding sends the header alone, and the reply is an empty frame of the same type. Data
        // follows in blocks whose offsets count from the start of the stored file, header
        // included: the first goes to 18, the second to 18 + 32 = 50, and the file ends at 58.
        QCOMPARE(Talk(modem, Frame(0x15, header)), Frame(0x15));
        // Two blocks, the second running 8 bytes past the file's end: those are not stored.
        QCOMPARE(Talk(modem, Frame(0x16, Block(18, data.left(32))) +
                                 Frame(0x16, Block(50, data.mid(32) + "EXTRAEXT"))),
                 Frame(0x16) + Frame(0x16));

        QCOMPARE(Talk(modem, Frame(0x10)), Frame(0x10, QByteArray(1, 1)));
        // The description holds the index, type 2, total size 0x3A = 58 and the name length, 7
        // bytes in all, then the name.
        QCOMPARE(Talk(modem, Frame(0x11, QByteArray(1, 0))),
                 Frame(0x11, QByteArray::fromHex("0000 0200 3A00 0B") + name));
        QCOMPARE(Talk(modem, Frame(0x12)), Frame(0x12, QByteArray::fromHex("AE03"))); // 1000 - 58
        // The stored bytes are the header as sent plus the 40 data bytes, which proves that the
        // surplus of the second block was dropped.
        QCOMPARE(device.fileBytes(0), header + data);
        // An index with no file.
        QCOMPARE(Talk(modem, Frame(0x11, QByteArray(1, 1))),
                 Frame(0x11, QByteArray::fromHex("01000000000000")));
    }

    void refusedRequestsChangeNothing_data() {
        QTest::addColumn<QByteArray>("request");
        const QByteArray name("A.YP1");
        // The 5-byte name makes a 12-byte header, so the file would need 989 + 12 = 1001 bytes of
        // the 1000 there are.
        QTest::newRow("larger than free space") << Frame(0x15, Header(2, name, 1000 - 12 + 1));
        QTest::newRow("header cut short") << Frame(0x15, Header(2, name, 10).left(11));
        QTest::newRow("total smaller than header")
            << Frame(0x15, QByteArray::fromHex("0200 0B00 05") + name + "\0\0");
        QTest::newRow("data without a file") << Frame(0x16, Block(12, "abc"));
        QTest::newRow("data shorter than its count") << Frame(0x16, Block(12, "abc").left(5));
        // The device starts without files, so even index 0 names nothing.
        QTest::newRow("remove missing index") << Frame(0x14, QByteArray(1, 0));
    }
    void refusedRequestsChangeNothing() {
        QFETCH(QByteArray, request);
        PanelDevice device(1000);
        ModemProtocol modem(device);
        // Byte 5 of a frame is its type. A refused request is answered with the same empty frame
        // as one carried out, so only the file count and the free space tell them apart.
        QCOMPARE(Talk(modem, request), Frame(std::uint8_t(request[5])));
        QCOMPARE(device.fileCount(), 0);
        // 0x03E8 is 1000, the full capacity.
        QCOMPARE(Talk(modem, Frame(0x12)), Frame(0x12, QByteArray::fromHex("E803")));
    }

    void dataGoesToTheNewestFile() {
        PanelDevice device(1000);
        ModemProtocol modem(device);
        // Both headers are 7 + 5 = 12 bytes, so offset 12 is the first data byte in either file. A
        // data block names no file, which makes the order of adding decide where it goes.
        Talk(modem, Frame(0x15, Header(1, "A.T2S", 4)) + Frame(0x15, Header(2, "B.YP1", 4)));
        Talk(modem, Frame(0x16, Block(12, "wxyz")));
        // Data bytes that were added but not yet written read as 0xFF.
        QCOMPARE(device.fileBytes(0).mid(12), QByteArray(4, char(0xFF)));
        QCOMPARE(device.fileBytes(1).mid(12), QByteArray("wxyz"));
    }

    void removalAndErase() {
        PanelDevice device = PanelDevice::Demo();
        ModemProtocol modem(device);
        // Name and size are taken before the removal, because the indices after the removed file
        // shift down by one.
        const QByteArray third = device.fileName(2);
        const int freeBefore = device.freeSpace();
        const int removedSize = int(device.fileBytes(1).size());

        QCOMPARE(Talk(modem, Frame(0x14, QByteArray(1, 1))), Frame(0x14));
        QCOMPARE(Talk(modem, Frame(0x10)), Frame(0x10, QByteArray(1, 3)));
        const QByteArray info = Talk(modem, Frame(0x11, QByteArray(1, 1)));
        // The payload starts at byte 6 of the frame with the index, and the name follows 7 bytes
        // later, at byte 13.
        QCOMPARE(info.mid(6, 2), QByteArray::fromHex("0100")); // index 1 now names the former third file
        QCOMPARE(info.mid(13, third.size()), third);
        // Removal gives back the whole stored size, header included.
        QCOMPARE(device.freeSpace(), freeBefore + removedSize);

        QCOMPARE(Talk(modem, Frame(0x13)), Frame(0x13));
        QCOMPARE(Talk(modem, Frame(0x10)), Frame(0x10, QByteArray(1, 0)));
        QCOMPARE(Talk(modem, Frame(0x12)), Frame(0x12, QByteArray::fromHex("0040"))); // 16384
    }

    // The reply to a write or verify repeats the offset, low byte first, and adds a status: 0x1220
    // gives 20 12, then 00 for a match or 01 for a mismatch.
    void programWriteAndVerify() {
        PanelDevice device;
        ModemProtocol modem(device);
        const QByteArray block = Pattern(32, 1);
        QCOMPARE(Talk(modem, Frame(0x01, Block(0x1220, block))), Frame(0x01, QByteArray::fromHex("201200")));
        QCOMPARE(Talk(modem, Frame(0x02, Block(0x1220, block))), Frame(0x02, QByteArray::fromHex("201200")));
        // Nothing was written at 0x1200, so the same block does not match there.
        QCOMPARE(Talk(modem, Frame(0x02, Block(0x1200, block))), Frame(0x02, QByteArray::fromHex("001201")));
        QCOMPARE(device.program().mid(0x1220, 32), block);

        // Past the end of program memory: the bytes that fit are stored and compared, the rest ignored.
        Talk(modem, Frame(0x01, Block(0xFFF0, block)));
        // Program memory ends at 0x10000, so 16 of the 32 bytes sent to 0xFFF0 fit.
        QCOMPARE(device.program().right(16), block.left(16));
        // The overlong write must not make the memory grow.
        QCOMPARE(device.program().size(), PanelDevice::ProgramSize);
        QCOMPARE(Talk(modem, Frame(0x02, Block(0xFFF0, block))), Frame(0x02, QByteArray::fromHex("F0FF00")));

        // A failing cell reports a mismatch whatever memory holds; other blocks verify as usual.
        modem.setVerifyFailOffset(0x1220);
        // The very block that verified at this offset above is now reported as different.
        QCOMPARE(Talk(modem, Frame(0x02, Block(0x1220, block))), Frame(0x02, QByteArray::fromHex("201201")));
        QCOMPARE(Talk(modem, Frame(0x02, Block(0xFFF0, block))), Frame(0x02, QByteArray::fromHex("F0FF00")));
    }

    void constantsRoundTrip() {
        PanelDevice device;
        ModemProtocol modem(device);
        // A constants block is 27 bytes: a length byte, 20 bytes for the identifier (here 3
        // letters and 17 zeros) and 6 bytes of settings.
        const QByteArray block =
            QByteArray::fromHex("03414243") + QByteArray(17, 0) + QByteArray::fromHex("FBB400010100");
        QCOMPARE(block.size(), 27);
        QCOMPARE(Talk(modem, Frame(0x03, Block(0, block))), Frame(0x03, QByteArray(3, 0)));
        // What a read request carries is not stored: the zeros sent here leave the constants
        // alone, and a request with no payload gets the same answer further down.
        QCOMPARE(Talk(modem, Frame(0x05, Block(0, QByteArray(27, 0)))), Frame(0x05, Block(0, block)));
        QCOMPARE(Talk(modem, Frame(0x04, Block(0, block))), Frame(0x04, QByteArray(3, 0)));
        QByteArray other = block;
        // Changes the last byte, so the mismatch is found only if the comparison runs to the end
        // of the block.
        other[26] = 2;
        QCOMPARE(Talk(modem, Frame(0x04, Block(0, other))), Frame(0x04, QByteArray::fromHex("000001")));
        // A block of the wrong size is refused and leaves the constants as they were.
        QCOMPARE(Talk(modem, Frame(0x03, Block(0, other.left(26)))), Frame(0x03, QByteArray(3, 0)));
        // The refused write got the reply of a good one, so reading back is what shows that the
        // constants are unchanged.
        QCOMPARE(Talk(modem, Frame(0x05)), Frame(0x05, Block(0, block)));
    }

    void scanning_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QByteArray>("replies");
        const QByteArray count = Frame(0x10);
        QByteArray bad = count;
        // An empty frame has 7 bytes, the last being the checksum. One flipped bit there spoils
        // the frame and leaves the rest intact.
        bad[6] = char(bad[6] ^ 1);
        const QByteArray countReply = Frame(0x10, QByteArray(1, 0));
        QTest::newRow("bad checksum skipped") << QList<QByteArray>{bad} << QByteArray();
        // A spoiled frame must not swallow the good one right behind it.
        QTest::newRow("good after bad") << QList<QByteArray>{bad + count} << countReply;
        QTest::newRow("noise before")
            << QList<QByteArray>{QByteArray::fromHex("005C5954FF") + count} << countReply;
        // The 7 bytes arrive as pieces of 1, 4, 1 and 1, so a partial frame has to be kept from
        // one call to the next.
        QTest::newRow("split at every byte")
            << QList<QByteArray>{count.left(1), count.mid(1, 4), count.mid(5, 1), count.mid(6)} << countReply;
        QTest::newRow("two in one chunk") << QList<QByteArray>{count + count} << countReply + countReply;
        // These frames are whole and correct but get no reply, unlike a refused command, which is
        // still answered.
        QTest::newRow("poll and unknown types ignored")
            << QList<QByteArray>{Frame(0x00), Frame(0x07), Frame(0x17, "x"), Frame(0x0F)} << QByteArray();
    }
    void scanning() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QByteArray, replies);
        PanelDevice device;
        // One modem takes all the chunks of a row, since what it has scanned so far lives in it.
        ModemProtocol modem(device);
        QByteArray got;
        for (const QByteArray& c : chunks)
            got += Talk(modem, c);
        QCOMPARE(got, replies);
    }

    // A frame the line is meant to lose must be seen whole without touching the panel's memory, and one
    // the modem takes late (a stall) must still be whole after more bytes have come in behind it.
    void framesAreCarriedOutOnlyWhenTaken() {
        PanelDevice device(1000);
        ModemProtocol modem(device);
        const QByteArray header = Header(2, "A.YP1", 4);
        const QByteArray add = Frame(0x15, header);
        const QByteArray constants = Frame(0x03, Block(0, QByteArray(27, 7)));
        // Two complete frames in one read. Both must be returned while files and constants keep
        // their starting state.
        const std::vector<HostFrame> frames = Receive(modem, add + constants);
        QCOMPARE(frames.size(), std::size_t(2));
        // The frame keeps its complete wire bytes, so it can be compared with what was sent.
        QCOMPARE(frames[0].frame, add);
        QVERIFY(frames[0].command);
        QCOMPARE(device.fileCount(), 0);
        QCOMPARE(device.constants(), PanelDevice::Constants{});

        // Frames that came while the first two waited, one of them split between reads.
        const QByteArray data = Frame(0x16, Block(12, "abcd"));
        // Ends 3 bytes into the count request; the next call delivers the rest, and only then does
        // that frame come out.
        std::vector<HostFrame> behind = Receive(modem, data + Frame(0x10).left(3));
        for (HostFrame& f : Receive(modem, Frame(0x10).mid(3)))
            behind.push_back(std::move(f));
        QCOMPARE(behind.size(), std::size_t(2));
        QCOMPARE(device.fileCount(), 0);

        // The second frame is carried out before the first, which shows that carrying out one does
        // not drag along those that arrived earlier.
        QCOMPARE(modem.CarryOut(frames[1]), Frame(0x03, QByteArray(3, 0)));
        QCOMPARE(device.constants()[0], 7);
        QCOMPARE(device.fileCount(), 0);
        // Taken in their order, the later frames act on what the earlier ones made.
        QCOMPARE(modem.CarryOut(frames[0]), Frame(0x15));
        QCOMPARE(modem.CarryOut(behind[0]), Frame(0x16));
        // The count is 1 because the file was added two calls earlier; taken first, this request
        // would have answered 0.
        QCOMPARE(modem.CarryOut(behind[1]), Frame(0x10, QByteArray(1, 1)));
        QCOMPARE(device.fileBytes(0), header + "abcd");
    }

    void garbageIsSurvived() {
        PanelDevice device(100);
        ModemProtocol modem(device);
        // Every type with payloads of every length up to the longest, filled with one value each.
        for (int type = 0; type < 0x20; ++type)
            for (int len = 0; len <= 254; ++len)
                Talk(modem, Frame(std::uint8_t(type), QByteArray(len, char(len * 7 + type))));
        // Some of these payloads may form valid commands, so the test asks only for sane results:
        // free space within capacity, and a reply of 7 frame bytes plus 2 for the value.
        QVERIFY(device.freeSpace() <= 100);
        QCOMPARE(Talk(modem, Frame(0x12)).size(), 9);
    }

    void demoContent() {
        const PanelDevice d = PanelDevice::Demo();
        QCOMPARE(d.fileCount(), 4);
        QList<int> types;
        for (int i = 0; i < d.fileCount(); ++i) {
            types << d.fileType(i);
            const QByteArray& f = d.fileBytes(i);
            // The casts keep a byte of 0x80 or more from turning negative before the two are
            // joined, low byte first.
            const int total = std::uint8_t(f[2]) | (std::uint8_t(f[3]) << 8);
            QCOMPARE(total, f.size());
            // An odd name length plus the 7 fixed bytes makes the header even, so the data of each
            // demo file starts at an even offset.
            QVERIFY(d.fileName(i).size() % 2 == 1);
        }
        // The extra parentheses keep the macro from taking the commas inside the braces as
        // separate arguments.
        QCOMPARE(types, (QList<int>{1, 2, 0x5550, 0x8000}));
        const QByteArray yearPlan = d.fileName(1);
        QCOMPARE(FromWin1251({reinterpret_cast<const std::uint8_t*>(yearPlan.constData()),
                              std::size_t(yearPlan.size())}),
                 QStringLiteral("ГОДОВОЙ ПЛАН 2027.YP1"));
        const PanelDevice::Constants& c = d.constants();
        const QByteArray all(reinterpret_cast<const char*>(c.data()), 27);
        // The length byte 7 and the 7 letters, one byte each in Windows-1251.
        QCOMPARE(all.left(8), QByteArray(1, 7) + ToWin1251(QStringLiteral("ПУЛЬТ-7")));
        // The settings start at byte 21, after the length byte and the 20-byte identifier field.
        QCOMPARE(all.mid(21), QByteArray::fromHex("FDB400010100"));
        QCOMPARE(d.freeSpace(), PanelDevice::DefaultCapacity - d.usedSpace());
    }

    // The cable moved mid-frame: the rest of the frame means nothing to the new panel's receiver, and
    // every command from then on is carried out on the panel now behind the link.
    void movedCableReachesTheOtherPanel() {
        PanelDevice a = PanelDevice::Demo();
        PanelDevice b = PanelDevice::OtherDemo();
        // Copies taken beforehand, so that both panels can be compared with their own earlier
        // state at the end.
        const PanelDevice::Constants aBefore = a.constants();
        const PanelDevice::Constants bBefore = b.constants();
        ModemProtocol modem(a);
        const QByteArray write = Frame(0x03, Block(0, QByteArray(27, 5)));
        QCOMPARE(Talk(modem, write.left(10)), QByteArray());
        modem.ConnectPanel(b);
        // The remaining bytes neither complete the write nor get a reply: the part received before
        // the move does not carry over to the new panel.
        QCOMPARE(Talk(modem, write.mid(10)), QByteArray());
        const QByteArray bConstants(reinterpret_cast<const char*>(bBefore.data()), 27);
        QCOMPARE(Talk(modem, Frame(0x05)), Frame(0x05, Block(0, bConstants)));
        QCOMPARE(Talk(modem, Frame(0x13)), Frame(0x13));
        QCOMPARE(b.fileCount(), 0);
        modem.ConnectPanel(a);
        // The erase above went to the other panel alone, so this one still has its 4 files.
        QCOMPARE(Talk(modem, Frame(0x10)), Frame(0x10, QByteArray(1, 4)));
        QCOMPARE(a.constants(), aBefore);
        // Neither panel took the block of fives whose frame was cut by the move.
        QCOMPARE(b.constants(), bBefore);
    }

    // The panel a moved cable reaches is told apart by everything a host reads: identifier, constants and
    // file table.
    void otherDemoIsAnotherPanel() {
        const PanelDevice a = PanelDevice::Demo();
        const PanelDevice b = PanelDevice::OtherDemo();
        // The first byte is the identifier's length and its letters follow, so the unused end of
        // the field stays out of the comparison.
        const QByteArray id(reinterpret_cast<const char*>(b.constants().data()) + 1, b.constants()[0]);
        QCOMPARE(FromWin1251({reinterpret_cast<const std::uint8_t*>(id.constData()), std::size_t(id.size())}),
                 QStringLiteral("ПУЛЬТ-9"));
        QVERIFY(a.constants()[21] != b.constants()[21]);
        QVERIFY(a.constants()[22] != b.constants()[22]);
        QVERIFY(b.fileCount() > 0);
        for (int i = 0; i < b.fileCount(); ++i) {
            const QByteArray& f = b.fileBytes(i);
            QCOMPARE(std::uint8_t(f[2]) | (std::uint8_t(f[3]) << 8), f.size());
            // Names are compared across all pairs, so a shared name is found at whatever index it
            // is stored.
            for (int j = 0; j < a.fileCount(); ++j)
                QVERIFY(b.fileName(i) != a.fileName(j));
        }
        // Its annual plan 1 names a year plan, as a panel in service has it.
        QCOMPARE(b.fileType(b.constants()[25]), 2);
    }

    // Changing commands are listed per panel in order, a run of one type as one entry (reads between them
    // do not cut it); reads only count.
    void panelStatsListChangesInRuns() {
        PanelStats p;
        const std::uint8_t sequence[] = {0x05, 0x01, 0x01, 0x01, 0x02, 0x01, 0x15, 0x16, 0x16, 0x10, 0x14};
        // Numbers start at 11, as the counter is raised before use. The program writes are 12, 13,
        // 14 and 16 with a verify at 15 between them, and they must still form one run of 4 from
        // 12 to 16.
        std::int64_t number = 10;
        for (const std::uint8_t type : sequence)
            p.Count(type, ++number);
        QCOMPARE(p.commandsTotal(), 11);
        const QJsonObject json = p.toJson();
        QCOMPARE(json["commands"].toObject()["WriteProgram"].toInt(), 4);
        // The read, the verify and the count request do not appear here, though they are part of
        // the total of 11.
        QCOMPARE(json["changes"].toObject(),
                 (QJsonObject{{"WriteProgram", 4}, {"AddFile", 1}, {"WriteFileData", 2}, {"RemoveFile", 1}}));
        const auto run = [](const char* type, int count, int first, int last) {
            return QJsonObject{{"type", type}, {"count", count}, {"first", first}, {"last", last}};
        };
        QCOMPARE(json["changeRuns"].toArray(),
                 (QJsonArray{run("WriteProgram", 4, 12, 16), run("AddFile", 1, 17, 17),
                             run("WriteFileData", 2, 18, 19), run("RemoveFile", 1, 21, 21)}));
    }

    void stateRoundTrip() {
        PanelDevice d = PanelDevice::Demo();
        const QByteArray block = Pattern(32, 9);
        // Puts a known pattern into program memory first, so that the round trip has content of
        // the test's own to bring back.
        d.WriteProgram(0x40, {reinterpret_cast<const std::uint8_t*>(block.constData()), 32});
        QString why;
        const auto back = PanelDevice::fromJson(d.toJson(), PanelDevice::DefaultCapacity, &why);
        QVERIFY2(back, qPrintable(why));
        QCOMPARE(back->program(), d.program());
        QCOMPARE(back->constants(), d.constants());
        QCOMPARE(back->fileCount(), d.fileCount());
        for (int i = 0; i < d.fileCount(); ++i)
            QCOMPARE(back->fileBytes(i), d.fileBytes(i));
    }

    // Each row spoils one key of an otherwise good state. A null value stands for removing the
    // key.
    void damagedState_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("files not an array") << "files" << QJsonValue("x");
        QTest::newRow("file bytes not base64")
            << "files" << QJsonValue(QJsonArray{QJsonObject{{"bytes", "@@@"}}});
        // The 6 bytes announce a total of 12 and a 5-byte name, but only one byte of the name is
        // there.
        QTest::newRow("file shorter than its header")
            << "files"
            << QJsonValue(QJsonArray{
                   QJsonObject{{"bytes", QString(QByteArray::fromHex("0200 0C00 05 41").toBase64())}}});
        // 26 bytes, one less than a constants block.
        QTest::newRow("constants too short")
            << "constants" << QJsonValue(QString(QByteArray(26, 'a').toHex()));
        // 54 characters is the right length for 27 bytes in hex, so only the digits themselves are
        // wrong.
        QTest::newRow("constants not hex") << "constants" << QJsonValue(QString(54, 'z'));
        QTest::newRow("program too short") << "program" << QJsonValue(QString(QByteArray(100, 0).toBase64()));
        QTest::newRow("program missing") << "program" << QJsonValue();
    }
    void damagedState() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject state = PanelDevice::Demo().toJson();
        if (value.isNull())
            state.remove(key);
        else
            state[key] = value;
        QString why;
        QVERIFY(!PanelDevice::fromJson(state, PanelDevice::DefaultCapacity, &why));
        // A refusal must also give a reason, whatever its wording.
        QVERIFY(!why.isEmpty());
    }

    void turnaroundPercentiles() {
        LatencyHistogram h;
        // With nothing counted, a percentile is 0.
        QCOMPARE(h.Percentile(50), 0);
        // Added from the largest down, so the result cannot depend on the values arriving in
        // order.
        for (int v = 100; v >= 1; --v)
            h.Add(v);
        QCOMPARE(h.Percentile(50), 50);
        QCOMPARE(h.Percentile(90), 90);
        QCOMPARE(h.Percentile(99), 99);
        QCOMPARE(h.max(), 100);
        // Slow answers land in coarser steps; the maximum stays exact.
        for (int i = 0; i < 100; ++i)
            h.Add(25'050);
        h.Add(3'000'000);
        QCOMPARE(h.count(), 201);
        // Of 201 values the 90% mark falls at about the 181st. The first 100 are the small ones,
        // so it lies among the 25050s, which are reported as their step, 25000.
        QCOMPARE(h.Percentile(90), 25'000);
        // The 100% mark is the single slowest answer and comes out exact, not rounded to a step.
        QCOMPARE(h.Percentile(100), 3'000'000);
    }
};

QTEST_GUILESS_MAIN(TestModemProtocol)
#include "tst_modem_protocol.moc"
