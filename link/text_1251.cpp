// Windows-1251 conversion through Qt's codecs, with "?" for what the code page cannot hold.
#include "link/text_1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray ToWin1251(const QString& text) {
    QStringEncoder encoder("windows-1251");
    QByteArray out = encoder.encode(text);
    if (!encoder.hasError() && out.size() == text.size())
        return out;
    // Some character has no single-byte form: convert one code point at a time.
    out.clear();
    out.reserve(text.size());
    for (const QChar* it = text.cbegin(); it != text.cend();) {
        const int units = (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) ? 2 : 1;
        QStringEncoder one("windows-1251");
        const QByteArray b = one.encode(QStringView(it, units));
        out += (!one.hasError() && b.size() == 1 && !(b[0] == '?' && *it != u'?')) ? b : QByteArray("?");
        it += units;
    }
    return out;
}

QString FromWin1251(std::span<const std::uint8_t> bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
