// Windows-1251 text on the link: Cyrillic both ways, "?" for what the code page cannot hold.
#include "link/text_1251.h"

#include <QTest>

// Encoding is checked against fixed bytes, and decoding is also converted back, so the two
// directions must agree with each other.
class TestText1251 : public QObject {
    Q_OBJECT
private slots:
    void encode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("C:\\PLAN.YP1") << QByteArray("C:\\PLAN.YP1");
        // The last two letters map to B8 and A8, outside the C0 to FF run of the other Russian
        // letters, so a plain offset would miss them.
        QTest::newRow("cyrillic") << QStringLiteral("ПУЛЬТ-7 ёЁ")
                                  << QByteArray::fromHex("cfd3cbdcd22d3720b8a8");
        QTest::newRow("no 1251 form") << QStringLiteral("a€b✓中") << QByteArray::fromHex("61 88 62 3f 3f");
        // QString holds this character as two UTF-16 units, a surrogate pair, yet it must give one
        // question mark, not two.
        QTest::newRow("outside the BMP") << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
        QTest::newRow("question mark itself") << QStringLiteral("?Ж") << QByteArray::fromHex("3fc6");
    }
    void encode() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToWin1251(text), bytes);
    }

    void decode() {
        const QByteArray bytes = QByteArray::fromHex("c3cec4cec2cec920cfcbc0cd2032303237");
        const QString text = FromWin1251(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
        QCOMPARE(text, QStringLiteral("ГОДОВОЙ ПЛАН 2027"));
        QCOMPARE(ToWin1251(text), bytes);
    }
};

QTEST_APPLESS_MAIN(TestText1251)
#include "tst_text_1251.moc"
