// Windows-1251 conversion: Qt's codec decodes the 256 byte values once, and every conversion after that is a
// table lookup (opening a codec costs far more than a file name is long, and the receive path converts a
// name per file-list reply).
#include "link/text_1251.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace {

struct Table {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, std::uint8_t> fromUnicode;

    Table() {
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString ch = decoder.decode(QByteArrayView(&byte, 1));
            // A byte the code page leaves undefined decodes to the replacement character.
            toUnicode[std::size_t(b)] = ch.size() == 1 ? ch[0].unicode() : char16_t(0xFFFD);
            if (toUnicode[std::size_t(b)] != 0xFFFD)
                fromUnicode.insert(toUnicode[std::size_t(b)], std::uint8_t(b));
        }
    }
};

const Table& Win1251() {
    static const Table table;
    return table;
}

} // namespace

QByteArray ToWin1251(const QString& text) {
    const Table& t = Win1251();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A pair of surrogates is one character outside the code page: one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        const auto it = t.fromUnicode.constFind(c);
        out.append(it != t.fromUnicode.cend() ? char(*it) : '?');
    }
    return out;
}

QString FromWin1251(std::span<const std::uint8_t> bytes) {
    const Table& t = Win1251();
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (std::uint8_t b : bytes)
        *dst++ = QChar(t.toUnicode[b]);
    return out;
}
