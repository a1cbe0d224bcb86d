// Firmware blocks: one per started 32 bytes, the last one's tail from the block before, size limit, verify
// status.
#include "device/firmware.h"
#include "link/frame.h"
#include "link/message_types.h"

#include <QTest>

namespace {

// Bytes that differ between neighbouring blocks, so a tail taken from the wrong place shows.
QByteArray Image(int size) {
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i + i / 32 * 13 + i / 256) & 0xFF);
    return b;
}

QByteArray DataOf(const ProgramBlock& block) {
    return QByteArray(reinterpret_cast<const char*>(block.data() + 3), 32);
}

std::vector<std::uint8_t> Bytes(const QByteArray& hex) {
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}

} // namespace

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
        QTest::newRow("33 bytes") << 33 << 2 << Image(33).mid(32, 1) + Image(33).mid(1, 31);
        QTest::newRow("64 bytes: no empty third block") << 64 << 2 << Image(64).mid(32);
        QTest::newRow("100 bytes") << 100 << 4 << i100.mid(96, 4) + i100.mid(68, 28);
        QTest::newRow("65535 bytes") << 65535 << 2048 << i65535.mid(65504, 31) + i65535.mid(65503, 1);
    }
    void blocks() {
        QFETCH(int, size);
        QFETCH(int, blocks);
        QFETCH(QByteArray, lastData);
        const QByteArray image = Image(size);
        const std::optional<std::vector<ProgramBlock>> pass = BuildProgramBlocks(image);
        QVERIFY(pass);
        QCOMPARE(int(pass->size()), blocks);
        for (int i = 0; i < blocks; ++i) {
            const ProgramBlock& b = (*pass)[std::size_t(i)];
            const int offset = i * 32;
            QCOMPARE(b[0] | (b[1] << 8), offset);
            QCOMPARE(int(b[2]), 32);
            if (i + 1 < blocks)
                QCOMPARE(DataOf(b), image.mid(offset, 32));
        }
        QCOMPARE(DataOf(pass->back()), lastData);
    }

    void firstBlockFrame() {
        const QByteArray image = Image(40);
        const std::vector<ProgramBlock> pass = BuildProgramBlocks(image).value();
        std::uint8_t frame[MaxFrameSize];
        QCOMPARE(BuildFrame(TypeCode(MsgType::WriteProgram), pass[0], frame), 42);
        const QByteArray f(reinterpret_cast<const char*>(frame), 42);
        QCOMPARE(f.left(9), QByteArray::fromHex("5c595457 24 01 0000 20"));
        QCOMPARE(f.mid(9, 32), image.left(32));
        QCOMPARE(int(ProgramBlockLength), 0x24);
    }

    void tooLarge() {
        QVERIFY(!BuildProgramBlocks(QByteArray(65536, 'x')));
        QVERIFY(!BuildProgramBlocks(QByteArray(70000, 'x')));
        QCOMPARE(FirmwareTooLargeText(), QStringLiteral("Файл слишком большой!"));
    }

    void verifyStatus_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("failed");
        QTest::newRow("status 0") << QByteArray("000000") << false;
        QTest::newRow("offset and count bytes play no part") << QByteArray("e0ff00 99") << false;
        QTest::newRow("status 1") << QByteArray("000001") << true;
        QTest::newRow("status ff") << QByteArray("2000ff") << true;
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

QTEST_APPLESS_MAIN(TestFirmwareBlocks)
#include "tst_firmware_blocks.moc"
