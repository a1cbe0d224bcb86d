// The constants payload: what a save writes into the kept buffer, the read request, and the reply parser.
#include "device/constants.h"
#include "link/frame.h"
#include "link/message_types.h"

#include <QTest>

namespace {

QByteArray Hex(const ConstantsPayload& p) {
    return QByteArray(reinterpret_cast<const char*>(p.data()), int(p.size())).toHex();
}

std::vector<std::uint8_t> Bytes(const QByteArray& hex) {
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}

// The numbers are plain ints, wider than the payload's fields, so rows can pass values that do not
// fit and see what is stored.
ConstantsValues Values(const QString& id, int correction, int zone, int dst, int plan1, int plan2) {
    ConstantsValues v;
    v.Identifier = id;
    v.Correction = correction;
    v.TimeZoneOffset = zone;
    v.DaylightSaving = dst;
    v.Plan1 = plan1;
    v.Plan2 = plan2;
    return v;
}

} // namespace

// The tests share one 30-byte layout: two address bytes and a count of 27, the identifier's length
// and its 20-byte field, then correction, a two-byte offset with the low byte first, daylight
// saving and the two plans. StoreConstants writes it, PrepareConstantsRequest sets only the first
// three bytes, and ParseConstantsReply reads it back.
class TestConstants : public QObject {
    Q_OBJECT
private slots:
    void store_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("correction");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("dst");
        QTest::addColumn<int>("plan1");
        QTest::addColumn<int>("plan2");
        QTest::addColumn<QByteArray>("payload");
        const QByteArray zeros17 = QByteArray(17, '\0').toHex();
        // -5 is stored as fb and 180 as b4 00. The 17 zeros fill the identifier's field up to 20
        // bytes after the three letters.
        QTest::newRow("save example") << QStringLiteral("ABC") << -5 << 180 << 1 << 1 << 0
                                      << "00001b03414243" + zeros17 + "fbb400010100";
        // 200 becomes c8, 40000 is 0x9c40 and is stored as 40 9c, and 263 keeps only its low byte
        // 07. Storing checks no range.
        QTest::newRow("wide values cut to low bits, no selection is 255")
            << QString() << 200 << 40000 << -1 << -1 << 256 + 7
            << "00001b00" + QByteArray(40, '0') + "c8409cffff07";
        // Ж takes one byte, c6, as in Windows-1251, so the length byte counts one byte per letter
        // and not UTF-8 bytes.
        QTest::newRow("extremes") << QStringLiteral("Ж") << -128 << -32768 << 0 << 255 << 0
                                  << "00001b01c6" + QByteArray(38, '0') + "80008000ff00";
        // The length byte says 0x14, which is 20: it gives what was stored, not the 25 letters
        // passed in.
        QTest::newRow("identifier cut to 20")
            << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY") << 0 << 0 << 0 << 0 << 0
            << "00001b14" + QByteArray("ABCDEFGHIJKLMNOPQRST").toHex() + "000000000000";
    }
    void store() {
        QFETCH(QString, id);
        QFETCH(int, correction);
        QFETCH(int, zone);
        QFETCH(int, dst);
        QFETCH(int, plan1);
        QFETCH(int, plan2);
        QFETCH(QByteArray, payload);
        ConstantsPayload buffer{};
        StoreConstants(buffer, Values(id, correction, zone, dst, plan1, plan2));
        QCOMPARE(Hex(buffer), payload);
    }

    void shorterIdentifierKeepsOldBytes() {
        ConstantsPayload buffer{};
        StoreConstants(buffer, Values(QStringLiteral("ABCDEFGH"), 1, 2, 0, 0, 0));
        StoreConstants(buffer, Values(QStringLiteral("ПЫ"), 1, 2, 0, 0, 0));
        // The first 12 bytes are the three leading ones, the length and eight identifier bytes.
        // Only cf db is new; 43 to 48 are still CDEFGH from the first save, and the length 02 is
        // what marks them as unused.
        QCOMPARE(Hex(buffer).left(2 * 12), QByteArray("00001b02cfdb434445464748"));
    }

    void readRequest() {
        ConstantsPayload buffer{};
        PrepareConstantsRequest(buffer);
        std::uint8_t frame[MaxFrameSize];
        // 37 is the 30-byte payload and 7 bytes of framing around it.
        QCOMPARE(BuildFrame(TypeCode(MsgType::ReadConstants), buffer, frame), 37);
        const QByteArray f(reinterpret_cast<const char*>(frame), 37);
        QCOMPARE(f.toHex(), "5c5954571f0500001b" + QByteArray(54, '0') + "60");
        QCOMPARE(int(ConstantsLength), 31);

        // A later request carries whatever the last save left; only address and count are set.
        StoreConstants(buffer, Values(QStringLiteral("ID"), -1, 60, 1, 2, 3));
        const ConstantsPayload saved = buffer;
        // The three leading bytes are spoiled on purpose: the comparison then shows that preparing
        // a request restores them and leaves the saved values behind them alone.
        buffer[0] = 0x12;
        buffer[1] = 0x34;
        buffer[2] = 0x56;
        PrepareConstantsRequest(buffer);
        QCOMPARE(Hex(buffer), Hex(saved));
    }

    void roundTrip() {
        ConstantsPayload buffer{};
        StoreConstants(buffer, Values(QStringLiteral("Пульт 7"), -5, 40000, 1, -1, 2));
        const std::optional<ConstantsValues> v = ParseConstantsReply(buffer);
        QVERIFY(v);
        QCOMPARE(v->Identifier, QStringLiteral("Пульт 7"));
        QCOMPARE(v->Correction, -5);
        // The offset is read back as signed 16 bits: 40000 - 65536 = -25536. Plans are read
        // unsigned, so -1 returns as 255.
        QCOMPARE(v->TimeZoneOffset, -25536);
        QCOMPARE(v->DaylightSaving, 1);
        QCOMPARE(v->Plan1, 255);
        QCOMPARE(v->Plan2, 2);
    }

    void parseReply() {
        // Identifier length 25 claims bytes beyond its field: only the 20-byte field is read.
        const QByteArray id20 = QByteArray("ABCDEFGHIJKLMNOPQRST").toHex();
        // 0x19 is the length 25. Trusting it would take the correction and the fields after it
        // into the identifier. ff 7f, low byte first, is 32767.
        const std::vector<std::uint8_t> reply = Bytes("00001b19" + id20 + "7fff7f05fe03");
        const std::optional<ConstantsValues> v = ParseConstantsReply(reply);
        QVERIFY(v);
        QCOMPARE(v->Identifier, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        QCOMPARE(v->Correction, 127);
        QCOMPARE(v->TimeZoneOffset, 32767);
        // Daylight saving comes back as the byte that was sent; 5 is not turned into 1.
        QCOMPARE(v->DaylightSaving, 5);
        QCOMPARE(v->Plan1, 254);
        QCOMPARE(v->Plan2, 3);
    }

    void rejectedReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        // 1 length byte, 3 letters and 23 zero bytes make the 27 bytes that a count of 1b
        // announces, so each row below breaks just one thing.
        const QByteArray block = "03414243" + QByteArray(46, '0');
        QTest::newRow("count 26") << "00001a" + block;
        QTest::newRow("address 1") << "01001b" + block;
        // 256 has a zero low byte, so this row fails only if both address bytes are checked.
        QTest::newRow("address 256") << "00011b" + block;
        // 58 hex digits are 29 bytes, one short of the full payload, although the count still says
        // 27.
        QTest::newRow("29 bytes") << ("00001b" + block).left(58);
        QTest::newRow("empty") << QByteArray();
    }
    void rejectedReplies() {
        QFETCH(QByteArray, reply);
        const std::vector<std::uint8_t> bytes = Bytes(reply);
        QVERIFY(!ParseConstantsReply(bytes));
    }
};

// No application object is created; these tests work on buffers in memory and need no event loop.
QTEST_APPLESS_MAIN(TestConstants)
#include "tst_constants.moc"
