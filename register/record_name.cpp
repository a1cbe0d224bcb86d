// Both layouts of a record file's name, written and parsed in one place.
#include "register/record_name.h"

#include "register/register_record.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// T and Z are quoted to stand as plain letters. The width is fixed, and the parser reads the
// fields by their position.
const QString NameTime = QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'");
constexpr int TagBytes = 16;
constexpr char KindLetters[] = "sflb"; // in the order of RecordKinds' bits

} // namespace

// Bit i belongs to letter i of KindLetters: state and line give 1 + 4 = 5, written as "s-l-". A
// change of order here must be made in FromBits, KindLetters and the parser's pattern as well.
int RecordKinds::Bits() const {
    return (state ? 1 : 0) | (firmware ? 2 : 0) | (line ? 4 : 0) | (backup ? 8 : 0);
}

RecordKinds RecordKinds::FromBits(int bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

// The first 16 of the hash's 32 bytes, which make the 32 hex digits the pattern asks for.
QByteArray PanelTag(const QString& key) {
    return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).left(TagBytes);
}

RecordKinds KindsOf(const RegisterRecord& r) {
    RecordKinds k;
    k.state = r.State() != nullptr;
    if (r.job) {
        // A flash counts when it ended done or touched the panel; a verify counts only when done.
        const bool done = r.job->ending == JobEnd::Done;
        // Only a flash changes the firmware, even one cut short; a verify that matched tells which it is.
        k.firmware = (r.job->kind == JobKind::Flash && (done || r.job->touched)) ||
                     (r.job->kind == JobKind::VerifyImage && done);
    }
    k.line = !r.line.isEmpty();
    k.backup = !r.backup.isEmpty();
    return k;
}

RecordContentTag ContentTagOf(const RegisterRecord& r) {
    return {PanelTag(r.panel), KindsOf(r)};
}

QString RecordFileName(const QDateTime& at, const QString& pcId, qint64 process, quint64 counter,
                       const std::optional<RecordContentTag>& content) {
    QString name =
        QStringLiteral("%1_%2_%3_%4").arg(at.toUTC().toString(NameTime), pcId).arg(process).arg(counter);
    if (content) {
        const int bits = content->kinds.Bits();
        QString kinds;
        for (int i = 0; i < 4; ++i)
            kinds += (bits & (1 << i)) ? QLatin1Char(KindLetters[i]) : QLatin1Char('-');
        name += QLatin1Char('_') + QString::fromLatin1(content->panelTag.toHex()) + QLatin1Char('_') + kinds;
    }
    return name + QStringLiteral(".json");
}

std::optional<RecordName> ParseRecordFileName(const QString& name) {
    // The tag and the kinds are one optional group, so a name has both or neither. Each kind's
    // place takes its own letter or '-', so "fs--" does not match.
    static const QRegularExpression re(QStringLiteral("^(\\d{8}T\\d{6}\\.\\d{3}Z)_([0-9a-f]{12})_(\\d{1,10})_"
                                                      "(\\d{1,20})(?:_([0-9a-f]{32})_([s-][f-][l-][b-]))?"
                                                      "\\.json$"));
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    RecordName out;
    // Read digit by digit: a first build parses every name of the register, and QDateTime::fromString with
    // a format is many times slower.
    const QStringView t = m.capturedView(1);
    // Offsets into the fixed layout: in 20261215T100211.250Z the hour 10 is at 9, the minute 02 at
    // 11, the second 11 at 13 and the milliseconds 250 at 16; the T at 8 and the dot at 15 are
    // skipped.
    const auto number = [&](int from, int digits) { return t.mid(from, digits).toInt(); };
    out.at = QDateTime(QDate(number(0, 4), number(4, 2), number(6, 2)),
                       QTime(number(9, 2), number(11, 2), number(13, 2), number(16, 3)), Qt::UTC);
    bool processOk = false;
    bool counterOk = false;
    out.pcId = m.captured(2);
    out.process = m.captured(3).toLongLong(&processOk);
    out.counter = m.captured(4).toULongLong(&counterOk);
    // The pattern checks digits, not values: month 13 or a 20-digit counter above
    // 18446744073709551615 gets this far and is refused here.
    if (!out.at.isValid() || !processOk || !counterOk)
        return std::nullopt;
    // Without the group the content stays nullopt, which marks the first layout.
    if (m.hasCaptured(5)) {
        const QString kinds = m.captured(6);
        int bits = 0;
        for (int i = 0; i < 4; ++i)
            if (kinds[i] != QLatin1Char('-'))
                bits |= 1 << i;
        out.content =
            RecordContentTag{QByteArray::fromHex(m.captured(5).toLatin1()), RecordKinds::FromBits(bits)};
    }
    return out;
}

bool IsRecordFileName(const QString& name) {
    return ParseRecordFileName(name).has_value();
}

// The month is that of UTC, as in the name: a record made at 00:30 on 1 January at UTC+2 belongs
// to December.
QString RecordMonthFolder(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyy-MM"));
}
