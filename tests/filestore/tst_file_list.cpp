// File-list replies read within the bytes that arrived, and the texts of the file table.
#include "filestore/file_list.h"
#include "filestore/file_type_name.h"

#include <QTest>

#include <vector>

namespace {

// An exact-size heap copy, so that a read past the reply's end is caught by the address sanitizer.
std::vector<std::uint8_t> Bytes(const QByteArray& hex) {
    // fromHex skips the spaces between the digits, so the rows can group the bytes by field.
    const QByteArray raw = QByteArray::fromHex(hex);
    // Each char becomes 0 to 255 here, so FF arrives as 255 and not as a negative number.
    return {raw.begin(), raw.end()};
}

} // namespace

// Feeds hand-made replies to the file list's parsers and checks the captions built from such
// values. A slot with a _data twin runs once per row of that twin's table; the other slots run
// once.
class TestFileList : public QObject {
    Q_OBJECT
private slots:
    // A reply holds the index, a skipped byte, the type and the size (both low byte first), the
    // name's length and the name. In the first row 0200 is type 2, 6400 is 100 and 0b announces 11
    // characters.
    void fileInfo_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("name");
        // Byte 1 is not ours to read; a non-zero value there must not leak into any field.
        QTest::newRow("full reply") << QByteArray("00 7f 0200 6400 0b 433a5c504c414e2e595031") << 0 << 2
                                    << 100 << QStringLiteral("C:\\PLAN.YP1");
        QTest::newRow("high index and size, trailing bytes ignored")
            << QByteArray("fe 00 cdab ffff 03 414243 58 59") << 254 << 0xABCD << 65535
            << QStringLiteral("ABC");
        QTest::newRow("windows-1251 name")
            << QByteArray("03 00 5055 1000 04 cfcbc0cd") << 3 << 0x5550 << 16 << QStringLiteral("ПЛАН");
        // The length byte promises 10 characters but only 4 arrive; the name takes those 4 and the
        // reply still parses.
        QTest::newRow("name cut to what arrived")
            << QByteArray("01 00 0080 2000 0a 41424344") << 1 << 0x8000 << 32 << QStringLiteral("ABCD");
        // Seven bytes are the least that parses: a length of 9 with nothing behind it gives an
        // empty name.
        QTest::newRow("fixed bytes only") << QByteArray("05 00 0100 0000 09") << 5 << 1 << 0 << QString();
    }
    void fileInfo() {
        QFETCH(QByteArray, reply);
        QFETCH(int, index);
        QFETCH(int, typeCode);
        QFETCH(int, size);
        QFETCH(QString, name);
        const std::vector<std::uint8_t> bytes = Bytes(reply);
        const std::optional<FileInfo> info = ParseFileInfoReply(bytes);
        // QVERIFY leaves the slot when it fails, so an empty info is never dereferenced below.
        QVERIFY(info);
        QCOMPARE(info->Index, index);
        QCOMPARE(info->TypeCode, typeCode);
        QCOMPARE(info->Size, size);
        QCOMPARE(info->Name, name);
    }

    void shortRepliesGiveNothing() {
        // The second reply has six bytes, one short of the fixed part: the name's length byte is
        // missing.
        for (const QByteArray& hex : {QByteArray(""), QByteArray("00 00 0200 6400")}) {
            const std::vector<std::uint8_t> bytes = Bytes(hex);
            QVERIFY2(!ParseFileInfoReply(bytes), hex.constData());
        }
        const std::vector<std::uint8_t> none;
        const std::vector<std::uint8_t> oneByte = Bytes("ff");
        QVERIFY(!ParseFileCountReply(none));
        QVERIFY(!ParseFreeSpaceReply(oneByte));
    }

    void countAndFreeSpace() {
        const std::vector<std::uint8_t> count = Bytes("ff 01");
        QCOMPARE(ParseFileCountReply(count), std::optional<std::uint8_t>(255));
        const std::vector<std::uint8_t> space = Bytes("ffff");
        QCOMPARE(ParseFreeSpaceReply(space), std::optional<std::uint16_t>(65535));
        // 8a00 is 0x008A = 138, low byte first, and the extra 77 plays no part.
        const std::vector<std::uint8_t> small = Bytes("8a00 77");
        QCOMPARE(ParseFreeSpaceReply(small), std::optional<std::uint16_t>(138));
    }

    void cellTexts() {
        QCOMPARE(FileSizeText(65535), QStringLiteral("65535 б."));
        QCOMPARE(FileSizeText(0), QStringLiteral("0 б."));
        QCOMPARE(FreeSpaceText(0), QStringLiteral("Свободно - 0 байт"));
        QCOMPARE(FreeSpaceText(65535), QStringLiteral("Свободно - 65535 байт"));
    }

    // Known codes have a caption of their own; an unknown one is shown in upper-case hex without
    // leading zeros, so 77 gives 4Dh and 0 gives 0h.
    void typeCaptions_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << 1 << QStringLiteral("Годовой план таймера-2 \"ЛЮМИРА\"");
        QTest::newRow("2") << 2 << QStringLiteral("Годовой план АСУДД");
        QTest::newRow("21840") << 21840 << QStringLiteral("Организация перекрестка УПК-5");
        QTest::newRow("32768") << 32768 << QStringLiteral("Программа");
        QTest::newRow("0") << 0 << QStringLiteral("Неизвестный тип 0h");
        QTest::newRow("77") << 77 << QStringLiteral("Неизвестный тип 4Dh");
        QTest::newRow("43981") << 43981 << QStringLiteral("Неизвестный тип ABCDh");
        QTest::newRow("65535") << 65535 << QStringLiteral("Неизвестный тип FFFFh");
    }
    void typeCaptions() {
        QFETCH(int, code);
        QFETCH(QString, caption);
        QCOMPARE(FileTypeName(static_cast<std::uint16_t>(code)), caption);
    }
};

QTEST_APPLESS_MAIN(TestFileList)
#include "tst_file_list.moc"
