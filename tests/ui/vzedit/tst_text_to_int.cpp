// The panel's text-to-integer rule: decimal and hexadecimal forms, the 32-bit limits, and what gives 0.
#include "ui/text_to_int.h"

#include <QTest>

// convert_data supplies a text and the int expected for it, and convert runs once per row. Since
// TextToInt works on a string alone, no application object is needed.
class TestTextToInt : public QObject {
    Q_OBJECT
private slots:
    void convert_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("leading zeros") << "0071" << 71;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("minus sign") << "-5" << -5;
        QTest::newRow("leading spaces") << "   42" << 42;
        QTest::newRow("spaces before sign") << "  -3" << -3;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int, so the number cannot be
        // a plain int literal with a minus in front.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
        // A decimal number out of range gives 0. It is neither clamped to the limit nor wrapped
        // round.
        QTest::newRow("one above largest") << "2147483648" << 0;
        QTest::newRow("one below smallest") << "-2147483649" << 0;
        QTest::newRow("far too long") << "99999999999999999999" << 0;
        // Length alone is no overflow: 42 characters pass because the zeros in front do not count.
        QTest::newRow("many leading zeros") << QString(40, u'0') + "12" << 12;

        QTest::newRow("dollar hex") << "$1F" << 31;
        QTest::newRow("x hex") << "x1f" << 31;
        QTest::newRow("X hex") << "XfF" << 255;
        QTest::newRow("0x hex") << "0x10" << 16;
        QTest::newRow("0X hex") << "0X10" << 16;
        // Hexadecimal fills the 32 bits directly, so values above the decimal maximum are
        // accepted: eight F digits set every bit, which is -1.
        QTest::newRow("hex is a bit pattern") << "$FFFFFFFF" << -1;
        QTest::newRow("hex top bit") << "$80000000" << int(-2147483647 - 1);
        QTest::newRow("hex leading zeros not counted") << "$000000000001" << 1;
        // Nine digits that count need more than 32 bits, so the result is 0, while the twelve
        // digits of the row above shrink to one.
        QTest::newRow("nine hex digits") << "$100000000" << 0;
        QTest::newRow("minus hex negates pattern") << "-$10" << -16;
        // The sign is applied after the pattern is read: $FFFFFFFF is -1, and its negation is 1.
        // In the next row the smallest int negated in 32 bits is itself.
        QTest::newRow("minus hex of -1 pattern") << "-$FFFFFFFF" << 1;
        QTest::newRow("minus hex top bit") << "-0x80000000" << int(-2147483647 - 1);
        QTest::newRow("plus hex") << "+0x1F" << 31;

        // From here on a malformed text gives 0, the same result as a real zero, so the number
        // alone does not tell a caller which it was.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("spaces only") << "   " << 0;
        QTest::newRow("minus alone") << "-" << 0;
        QTest::newRow("plus alone") << "+" << 0;
        QTest::newRow("prefix alone") << "$" << 0;
        QTest::newRow("0x alone") << "0x" << 0;
        // Spaces are skipped in front but not behind, so this is 0 and not 42.
        QTest::newRow("trailing space") << "42 " << 0;
        QTest::newRow("space after sign") << "- 5" << 0;
        QTest::newRow("sign after digit") << "5-" << 0;
        QTest::newRow("two signs") << "--5" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("decimal point") << "1.5" << 0;
        QTest::newRow("hex letter in decimal") << "1F" << 0;
        QTest::newRow("bad hex digit") << "$1G" << 0;
        QTest::newRow("prefix not at start") << "00x1" << 0;
        QTest::newRow("tab is not a space") << "\t5" << 0;
        // Unicode counts this and the next character as decimal digits, so a general digit test
        // would accept them. The rule takes ASCII digits.
        QTest::newRow("arabic-indic digit") << QStringLiteral("\u0663") << 0;
        QTest::newRow("fullwidth digit") << QStringLiteral("\uFF15") << 0;
        // The length 3 is given because a terminated read would stop at the NUL and leave a valid
        // "4". The literal is split so that the 2 does not become part of the octal escape.
        QTest::newRow("embedded nul") << QString::fromUtf16(u"4\0"
                                                            "2",
                                                            3)
                                      << 0;
    }
    void convert() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(TextToInt(text), value);
    }
};

QTEST_APPLESS_MAIN(TestTextToInt)
#include "tst_text_to_int.moc"
