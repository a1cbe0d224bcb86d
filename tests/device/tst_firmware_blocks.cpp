// Firmware blocks: one per started 32 bytes, the last one's tail from the block before, size limit, verify
// status; a chosen image's checks and its name in the reports.
#include "device/firmware.h"
#include "device/firmware_image.h"
#include "link/frame.h"
#include "link/message_types.h"

#include <QTest>

namespace {

// Bytes that differ between neighbouring blocks, so a tail taken from the wrong place shows.
QByteArray Image(int size) {
    QByteArray b(size, Qt::Uninitialized);
    // Inside a block each byte is one more than the last, modulo 256, while the same place in the
    // next block is 45 higher (32 + 13): byte 31 holds 31, byte 32 holds 45, byte 64 holds 90.
    for (int i = 0; i < size; ++i)
        b[i] = char((i + i / 32 * 13 + i / 256) & 0xFF);
    return b;
}

// Skips the two offset bytes and the count byte. The QByteArray copies the 32 bytes, so the result
// does not depend on the block's lifetime.
QByteArray DataOf(const ProgramBlock& block) {
    return QByteArray(reinterpret_cast<const char*>(block.data() + 3), 32);
}

// fromHex skips characters that are not hex digits, so the table rows may group bytes with spaces.
std::vector<std::uint8_t> Bytes(const QByteArray& hex) {
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}

} // namespace

// Qt Test runs a slot that has a matching _data slot once per row. Each QFETCH must repeat a
// column's name and type exactly.
class TestFirmwareBlocks : public QObject {
    Q_OBJECT
private slots:
    void blocks_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QByteArray>("lastData"); // the last block's 32 data bytes
        const QByteArray i100 = Image(100);
        const QByteArray i65535 = Image(65535);
        QTest::newRow("empty: one block, filler only") << 0 << 1 << QByteArray(32, '\0');
        QTest::newRow("5 bytes: filler behind") << 5 << 1 << Image(5) + QByteArray(27, '\0');
        QTest::newRow("32 bytes") << 32 << 1 << Image(32);
        // Block 1 has one byte of its own, byte 32; its places 1 to 31 repeat the same places of
        // block 0.
        QTest::newRow("33 bytes") << 33 << 2 << Image(33).mid(32, 1) + Image(33).mid(1, 31);
        QTest::newRow("64 bytes: no empty third block") << 64 << 2 << Image(64).mid(32);
        // The last block starts at 96 and has 4 bytes of its own. Its places 4 to 31 come from
        // block 2, which starts at 64, hence bytes 68 to 95.
        QTest::newRow("100 bytes") << 100 << 4 << i100.mid(96, 4) + i100.mid(68, 28);
        // 2047 full blocks end at 65504, leaving 31 bytes; place 31 comes from the block before,
        // at 65472 + 31 = 65503.
        QTest::newRow("65535 bytes") << 65535 << 2048 << i65535.mid(65504, 31) + i65535.mid(65503, 1);
    }
    void blocks() {
        QFETCH(int, size);
        QFETCH(int, blocks);
        QFETCH(QByteArray, lastData);
        const QByteArray image = Image(size);
        const std::optional<std::vector<ProgramBlock>> pass = BuildProgramBlocks(image);
        // A failed QVERIFY leaves the test here, so the optional is not dereferenced when empty.
        QVERIFY(pass);
        QCOMPARE(int(pass->size()), blocks);
        for (int i = 0; i < blocks; ++i) {
            const ProgramBlock& b = (*pass)[std::size_t(i)];
            const int offset = i * 32;
            // The offset is sent low byte first: the block at 65504 (0xFFE0) starts with e0 ff.
            QCOMPARE(b[0] | (b[1] << 8), offset);
            // The count stays 32 even for a block whose tail is filled.
            QCOMPARE(int(b[2]), 32);
            // The last block is left to lastData, since mid() returns fewer than 32 bytes for a
            // partial one.
            if (i + 1 < blocks)
                QCOMPARE(DataOf(b), image.mid(offset, 32));
        }
        QCOMPARE(DataOf(pass->back()), lastData);
    }

    void firstBlockFrame() {
        const QByteArray image = Image(40);
        const std::vector<ProgramBlock> pass = BuildProgramBlocks(image).value();
        std::uint8_t frame[MaxFrameSize];
        // 42 is nine bytes before the data, 32 of data and one after.
        QCOMPARE(BuildFrame(TypeCode(MsgType::WriteProgram), pass[0], frame), 42);
        const QByteArray f(reinterpret_cast<const char*>(frame), 42);
        QCOMPARE(f.left(9), QByteArray::fromHex("5c595457 24 01 0000 20"));
        QCOMPARE(f.mid(9, 32), image.left(32));
        // 0x24 is 36: the byte 01, the block's three leading bytes and its 32 data bytes.
        QCOMPARE(int(ProgramBlockLength), 0x24);
    }

    void tooLarge() {
        // One byte past the largest size that blocks() accepts.
        QVERIFY(!BuildProgramBlocks(QByteArray(65536, 'x')));
        QVERIFY(!BuildProgramBlocks(QByteArray(70000, 'x')));
        QCOMPARE(FirmwareTooLargeText(), QStringLiteral("Файл слишком большой!"));
    }

    // What the front ends check of a chosen image before anything goes out, and how they name it.
    void chosenImage_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("doubted");
        QTest::addColumn<QString>("label");
        QTest::newRow("an image") << "/fw/main.mts" << QByteArray("abc") << false << false
                                  << "main.mts, 3 байт, SHA-256 ba7816bf8f01";
        QTest::newRow("upper-case extension")
            << "MAIN.MTS" << QByteArray("abc") << false << false << "MAIN.MTS, 3 байт, SHA-256 ba7816bf8f01";
        QTest::newRow("empty") << "empty.mts" << QByteArray() << true << false
                               << "empty.mts, 0 байт, SHA-256 e3b0c44298fc";
        QTest::newRow("a plan picked by mistake") << "plans/ZIMA.YP1" << QByteArray("abc") << false << true
                                                  << "ZIMA.YP1, 3 байт, SHA-256 ba7816bf8f01";
        // Only the last suffix counts, so .mts in the middle does not remove the doubt.
        QTest::newRow("a copy of an image") << "main.mts.bak" << QByteArray("abc") << false << true
                                            << "main.mts.bak, 3 байт, SHA-256 ba7816bf8f01";
    }
    void chosenImage() {
        QFETCH(QString, path);
        QFETCH(QByteArray, image);
        QFETCH(bool, refused);
        QFETCH(bool, doubted);
        QFETCH(QString, label);
        // An empty text means no objection; only its presence is compared, not its wording.
        QCOMPARE(!ImageRefusal(path, image).isEmpty(), refused);
        QCOMPARE(!ImageDoubt(path).isEmpty(), doubted);
        QCOMPARE(ImageLabel(path, image), label);
        QCOMPARE(ImageSha256(image).size(), 64);
    }

    void verifyStatus_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("failed");
        QTest::newRow("status 0") << QByteArray("000000") << false;
        // The status is the third byte, here 00; the 99 behind it is ignored.
        QTest::newRow("offset and count bytes play no part") << QByteArray("e0ff00 99") << false;
        QTest::newRow("status 1") << QByteArray("000001") << true;
        QTest::newRow("status ff") << QByteArray("2000ff") << true;
        // A reply without a third byte counts as a failure, so a cut reply cannot pass as
        // verified.
        QTest::newRow("too short to hold a status") << QByteArray("0000") << true;
        QTest::newRow("empty") << QByteArray("") << true;
    }
    void verifyStatus() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, failed);
        const std::vector<std::uint8_t> bytes = Bytes(reply);
        QCOMPARE(IsVerifyFailure(bytes), failed);
    }
};

// Runs the tests without creating an application object. The .moc include below is needed because
// the Q_OBJECT class is defined in a .cpp.
QTEST_APPLESS_MAIN(TestFirmwareBlocks)
#include "tst_firmware_blocks.moc"
