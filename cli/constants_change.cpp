// Keys and ranges of the constants a script may set; the fields' widths on the link set the ranges.
#include "cli/constants_change.h"

#include "cli/cli_arguments.h"
#include "cli/panel_snapshot.h"
#include "link/text_1251.h"

#include <QJsonValue>

namespace {

// Turns the KEY=VALUE words of a constants command into a checked change, then lays that change
// over the constants read from a panel. ParseConstantsChange needs no panel: it checks keys,
// number ranges and the identifier's encoding, and throws UsageError at the first bad word.
// ApplyConstantsChange runs once the panel's file count is known, because only then can a plan
// number be checked against the files. ChangedJson reports just the constants that were given. The
// order of this list matters, as the parser picks each key's rule by its position.
const QStringList Keys = {QStringLiteral("identifier"), QStringLiteral("correction"),
                          QStringLiteral("tz-offset"),  QStringLiteral("daylight"),
                          QStringLiteral("plan1"),      QStringLiteral("plan2")};

// Parsed as 64-bit so that a number too big for int, such as 3000000000, is reported as out of
// range and not as no integer. Every caller's bounds fit in int, so the final cast loses nothing.
int IntegerIn(const QString& key, const QString& text, int low, int high) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("%1: «%2» не целое число").arg(key, text));
    if (v < low || v > high)
        throw UsageError(
            QStringLiteral("%1: значение %2 вне диапазона %3..%4").arg(key, text).arg(low).arg(high));
    return static_cast<int>(v);
}

QString Identifier(const QString& text) {
    // The modem stores single-byte Windows-1251; anything else would arrive as "?".
    const QByteArray bytes = ToWin1251(text);
    // The check is a round trip: a character Windows-1251 lacks does not come back as itself, so
    // the text differs.
    const QString back =
        FromWin1251({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
    if (back != text) {
        qsizetype i = 0;
        // Finds the first character that changed. Stopping at the last character keeps text[i]
        // valid even when only the lengths differ.
        while (i + 1 < text.size() && i < back.size() && back[i] == text[i])
            ++i;
        // A character outside the basic plane takes two UTF-16 units; both go into the message, as
        // half a pair cannot be shown.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        throw UsageError(QStringLiteral("identifier: символ «%1» не передаётся в кодировке Windows-1251")
                             .arg(text.mid(i, n)));
    }
    // Counts encoded bytes, the unit the limit is compared in.
    if (bytes.size() > ConstantsIdentifierMax)
        throw UsageError(QStringLiteral("identifier: не более %1 символов (задано %2)")
                             .arg(ConstantsIdentifierMax)
                             .arg(bytes.size()));
    return text;
}

// Takes a file number as the user sees it, from 1. The limit of 255 becomes index 254 in
// PlanIndex, which leaves 255 free to mean no plan.
std::optional<int> PlanNumber(const QString& key, const QString& text) {
    if (text == QLatin1String("none"))
        return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > 255)
        throw UsageError(QStringLiteral("%1: «%2» не номер файла (1..255) и не none").arg(key, text));
    return n;
}

// Turns the 1-based number into the 0-based index the constants hold: with 3 files, 3 gives 2 and
// 4 is refused.
int PlanIndex(const char* key, const std::optional<int>& number, int fileCount) {
    if (!number)
        return -1; // sent as 255: no plan
    if (*number > fileCount)
        throw UsageError(QStringLiteral("%1: файла №%2 нет в пульте (файлов: %3)")
                             .arg(QLatin1String(key))
                             .arg(*number)
                             .arg(fileCount));
    return *number - 1;
}

} // namespace

ConstantsChange ParseConstantsChange(const QStringList& assignments) {
    ConstantsChange c;
    QStringList seen;
    for (const QString& a : assignments) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // Refuses both a missing "=" (-1) and an empty key (0). The split is at the first "=", so
        // identifier=a=b sets "a=b".
        if (eq <= 0)
            throw UsageError(QStringLiteral("constants set: ожидается КЛЮЧ=ЗНАЧЕНИЕ, задано «%1»").arg(a));
        const QString key = a.left(eq);
        const QString value = a.mid(eq + 1);
        if (!Keys.contains(key))
            throw UsageError(QStringLiteral("constants set: неизвестный ключ «%1» (допустимы: %2)")
                                 .arg(key, Keys.join(", ")));
        // A repeated key is an error, so the result never depends on the order of the words.
        if (seen.contains(key))
            throw UsageError(QStringLiteral("constants set: ключ «%1» задан дважды").arg(key));
        seen << key;
        if (key == Keys[0])
            c.identifier = Identifier(value);
        else if (key == Keys[1])
            c.correction = IntegerIn(key, value, -128, 127);
        else if (key == Keys[2])
            c.tzOffset = IntegerIn(key, value, -32768, 32767);
        else if (key == Keys[3])
            c.daylight = IntegerIn(key, value, 0, 1);
        else if (key == Keys[4])
            c.plan1 = PlanNumber(key, value);
        else
            c.plan2 = PlanNumber(key, value);
    }
    return c;
}

// Starts from a copy of what was read, so a constant not given keeps the panel's value, and a
// throw from PlanIndex leaves the caller's values as they were.
ConstantsValues ApplyConstantsChange(const ConstantsChange& change, const ConstantsValues& read,
                                     int fileCount) {
    ConstantsValues v = read;
    if (change.identifier)
        v.Identifier = *change.identifier;
    if (change.correction)
        v.Correction = *change.correction;
    if (change.tzOffset)
        v.TimeZoneOffset = *change.tzOffset;
    if (change.daylight)
        v.DaylightSaving = *change.daylight;
    if (change.plan1)
        v.Plan1 = PlanIndex("plan1", *change.plan1, fileCount);
    if (change.plan2)
        v.Plan2 = PlanIndex("plan2", *change.plan2, fileCount);
    return v;
}

QJsonObject ChangedJson(const ConstantsChange& change) {
    QJsonObject o;
    if (change.identifier)
        o.insert(QStringLiteral("identifier"), *change.identifier);
    if (change.correction)
        o.insert(QStringLiteral("correction"), *change.correction);
    if (change.tzOffset)
        o.insert(QStringLiteral("tz_offset"), *change.tzOffset);
    if (change.daylight)
        o.insert(QStringLiteral("daylight"), *change.daylight);
    // Plans are reported as the user's 1-based numbers, with null for none, the same form
    // PanelSnapshot::ConstantsJson uses.
    if (change.plan1)
        o.insert(QStringLiteral("plan1"), NumberOrNull(*change.plan1));
    if (change.plan2)
        o.insert(QStringLiteral("plan2"), NumberOrNull(*change.plan2));
    return o;
}
