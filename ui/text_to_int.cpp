// The panel's text-to-integer rule, worked on UTF-16 so that no non-ASCII digit slips through.
#include "ui/text_to_int.h"

namespace {

// Returns 0 to 15, or -1 for any other character, which the caller tests before it shifts the
// digit in.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::int32_t TextToInt(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only U+0020 is skipped, and only here: a tab, or a blank after the sign or the digits, makes
    // the result 0.
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Catches a prefix with no digits too, such as "$" or "-0x".
    if (i == n)
        return 0;

    // Both forms are gathered unsigned and negated modulo 2^32, so -2147483648 and "-$80000000" need
    // no signed overflow.
    std::uint32_t value = 0;
    if (hex) {
        int significant = 0;
        for (; i < n; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0)
                return 0;
            // Leading zeros are not counted, so "$0000000012" is 18, while a ninth significant
            // digit would push the top bits out of the value.
            if ((significant > 0 || d != 0) && ++significant > 8)
                return 0;
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
    } else {
        const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
        for (; i < n; ++i) {
            const char16_t u = text[i].unicode();
            if (u < u'0' || u > u'9')
                return 0;
            // Widened to 64 bits because 2147483647 * 10 + 9 overflows 32; the limit is checked
            // before narrowing.
            const std::uint64_t next = std::uint64_t(value) * 10 + (u - u'0');
            if (next > limit)
                return 0;
            value = static_cast<std::uint32_t>(next);
        }
    }
    // A pattern with the top bit set turns positive here: "-$FFFFFFFF" gives 1.
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}
