// The record file both ways. Reading checks every field, as a record may come from another PC, another
// version of this program, or a damaged share: a wrong field names itself and the file is not taken.
#include "register/register_record.h"

#include "texts/register_texts.h"
#include "texts/service_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

// Turns a RegisterRecord into compact JSON and JSON back into a record. Both directions share the
// tables of kind and ending names, so a name is written and recognised from one place. ParseRecord
// checks size, JSON syntax, format and version first, then takes the fields through one Reader,
// whose checks store the reason in the caller's error text and return false. The first failure
// ends the parse and the partly filled record is dropped, so the helpers need not undo what they
// have stored. Last come the checks that span several fields and the one on the backup path.
const QString Format = QStringLiteral("ostrand-register-record");

// Lengths far beyond anything this program writes, so that a foreign file cannot fill the index.
constexpr int ShortText = 256;
constexpr int LongText = 2048;
// A longer list is refused whole, not cut to this length.
constexpr int MaxUploaded = 255;
// 16 MiB, that is 16777216 bytes; an image of just that size is still accepted.
constexpr qint64 MaxImage = 16 * 1024 * 1024;

// These names are stored in the record files. Renaming one makes ParseRecord refuse existing files
// that carry the old name, and a kind missing here would be written as an empty text that it
// refuses too.
constexpr std::pair<JobKind, const char*> Kinds[] = {
    {JobKind::Connect, "connect"},    {JobKind::Refresh, "refresh"},         {JobKind::Flash, "flash"},
    {JobKind::VerifyImage, "verify"}, {JobKind::Upload, "upload"},           {JobKind::Remove, "remove"},
    {JobKind::Erase, "erase"},        {JobKind::SaveConstants, "constants"},
};
// As with the kinds, these are stored names: a new ending needs its entry here before records with
// it can be read back.
constexpr std::pair<JobEnd, const char*> Endings[] = {
    {JobEnd::Done, "done"},
    {JobEnd::VerifyFailed, "verify-failed"},
    {JobEnd::ModemSilent, "modem-silent"},
    {JobEnd::NoAnswer, "no-answer"},
    {JobEnd::StoreMismatch, "store-mismatch"},
    {JobEnd::NotCarriedOut, "not-carried-out"},
    {JobEnd::Refused, "refused"},
    {JobEnd::PortUnavailable, "port-unavailable"},
    {JobEnd::Interrupted, "interrupted"},
    {JobEnd::Cancelled, "cancelled"},
};

// Line figures a record may carry: whole counts, the speed (or null) and the verdict.
const char* const LineCounts[] = {"bytes_sent",   "bytes_received",    "elapsed_ms",    "commands",
                                  "resends",      "checksum_failures", "bytes_skipped", "stale_polls",
                                  "store_checks", "barriers"};

// toHex() gives lower-case digits, the only ones Reader::Sha accepts.
QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

// An absent profile is written as null, which Reader::Profile reads back as absent.
QJsonValue ProfileOrNull(const std::optional<PanelProfile>& p) {
    return p ? QJsonValue(ProfileToJson(*p)) : QJsonValue(QJsonValue::Null);
}

// The first wrong field ends the reading; `error` says which.
class Reader {
public:
    // Keeps the pointer without owning it; the text must outlive the reader and must not be null.
    explicit Reader(QString* error) : error_(error) {}

    // Returns false so that a check can store its reason and leave in one statement.
    bool Fail(const QString& field) {
        *error_ = Texts::RecordDamaged(Texts::ProfileFieldBad(field));
        return false;
    }
    // Text without control characters (they would reach a terminal or a page), at most `max` long.
    bool Text(const QJsonObject& o, const char* key, const QString& path, int max, bool optional,
              QString* out) {
        // A missing key gives an undefined value, not a null one, so the optional case has to test
        // for both.
        const QJsonValue v = o.value(QLatin1String(key));
        if (optional && (v.isUndefined() || v.isNull())) {
            out->clear();
            return true;
        }
        const QString s = v.toString();
        // An optional text may be missing, null or empty, but a value of another type, such as a
        // number, still fails. The length is counted in UTF-16 units, so a character outside the
        // basic plane counts as two.
        if (!v.isString() || s.size() > max || (!optional && s.isEmpty()))
            return Fail(path);
        // Line breaks and tabs are control characters too, so the text stays on one line.
        for (const QChar c : s)
            if (c.category() == QChar::Other_Control)
                return Fail(path);
        *out = s;
        return true;
    }
    bool Int(const QJsonObject& o, const char* key, const QString& path, qint64 lo, qint64 hi, qint64* out) {
        const QJsonValue v = o.value(QLatin1String(key));
        // JSON numbers are read as doubles, so 3.0 passes as 3 while 3.5 fails against its floor.
        // The limits in use go up to 2^50, which a double still holds exactly.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || d < double(lo) || d > double(hi))
            return Fail(path);
        *out = qint64(d);
        return true;
    }
    bool Sha(const QJsonObject& o, const QString& path, QByteArray* out) {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        // A missing or non-text value becomes an empty string and fails the pattern, so it needs
        // no check of its own. The 64 digits become 32 bytes.
        const QString s = o.value(QStringLiteral("sha256")).toString();
        if (!hex.match(s).hasMatch())
            return Fail(path + QStringLiteral(".sha256"));
        *out = QByteArray::fromHex(s.toLatin1());
        return true;
    }
    // Unlike the optional parts, a missing or null object is an error here.
    bool Object(const QJsonObject& o, const char* key, QJsonObject* out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isObject())
            return Fail(QLatin1String(key));
        *out = v.toObject();
        return true;
    }
    bool Profile(const QJsonObject& o, const char* key, std::optional<PanelProfile>* out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            out->reset();
            return true;
        }
        // The profile's own reader explains what is wrong, and the key is put before it, so the
        // user can tell "before" from "after".
        QString why;
        *out = v.isObject() ? ProfileFromJson(v.toObject(), &why) : std::nullopt;
        if (!*out) {
            *error_ = Texts::RecordDamaged(QStringLiteral("%1: %2").arg(QLatin1String(key), why));
            return false;
        }
        return true;
    }

private:
    QString* error_;
};

// Names are compared exactly, including case. A missing field arrives as an empty text, which is
// in neither table, and so counts as unknown.
template <typename E, std::size_t N>
std::optional<E> Named(const std::pair<E, const char*> (&table)[N], const QString& key) {
    for (const auto& [value, name] : table)
        if (key == QLatin1String(name))
            return value;
    return std::nullopt;
}

bool ReadJob(Reader& r, const QJsonObject& o, std::optional<RecordedJob>* job) {
    // No job is no error at this point; whether the event needed one is decided at the end of
    // ParseRecord.
    const QJsonValue v = o.value(QStringLiteral("job"));
    if (v.isUndefined() || v.isNull()) {
        job->reset();
        return true;
    }
    if (!v.isObject())
        return r.Fail(QStringLiteral("job"));
    const QJsonObject j = v.toObject();
    const std::optional<JobKind> kind = Named(Kinds, j.value(QStringLiteral("kind")).toString());
    const std::optional<JobEnd> ending = Named(Endings, j.value(QStringLiteral("ending")).toString());
    if (!kind)
        return r.Fail(QStringLiteral("job.kind"));
    if (!ending)
        return r.Fail(QStringLiteral("job.ending"));
    RecordedJob out{*kind, *ending, {}, false};
    if (!r.Text(j, "line", QStringLiteral("job.line"), LongText, true, &out.line))
        return false;
    // The type is checked first because toBool() would quietly turn a missing or wrong value into
    // false.
    if (!j.value(QStringLiteral("touched")).isBool())
        return r.Fail(QStringLiteral("job.touched"));
    out.touched = j.value(QStringLiteral("touched")).toBool();
    *job = out;
    return true;
}

// Copies only the fields it knows, so extra ones in the file do not reach the record. Without line
// figures `line` is left as the caller passed it, which is empty in ParseRecord.
bool ReadLine(Reader& r, const QJsonObject& o, QJsonObject* line) {
    const QJsonValue v = o.value(QStringLiteral("line"));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isObject())
        return r.Fail(QStringLiteral("line"));
    const QJsonObject in = v.toObject();
    // Once there are line figures, each of these counts must be present, from 0 to 2^50.
    for (const char* key : LineCounts) {
        qint64 n = 0;
        if (!r.Int(in, key, QStringLiteral("line.%1").arg(QLatin1String(key)), 0, qint64(1) << 50, &n))
            return false;
        line->insert(QLatin1String(key), n);
    }
    // This field may be left out, but a null is refused: it is neither undefined nor a number.
    const QJsonValue bound = in.value(QStringLiteral("bound_ms"));
    if (!bound.isUndefined() && (!bound.isDouble() || bound.toDouble() < 0 || bound.toDouble() > 1e15))
        return r.Fail(QStringLiteral("line.bound_ms"));
    if (bound.isDouble())
        line->insert(QStringLiteral("bound_ms"), bound);
    // The reverse of bound_ms: null is accepted, as a speed that was not measured, but a missing
    // field is neither null nor a number and fails.
    const QJsonValue speed = in.value(QStringLiteral("speed"));
    if (!speed.isNull() && (!speed.isDouble() || speed.toDouble() < 0 || speed.toDouble() > 1e6))
        return r.Fail(QStringLiteral("line.speed"));
    if (!in.value(QStringLiteral("poor")).isBool())
        return r.Fail(QStringLiteral("line.poor"));
    line->insert(QStringLiteral("speed"), speed);
    line->insert(QStringLiteral("poor"), in.value(QStringLiteral("poor")));
    return true;
}

bool ReadFirmware(Reader& r, const QJsonObject& o, std::optional<FirmwareImage>* firmware) {
    const QJsonValue v = o.value(QStringLiteral("firmware"));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isObject())
        return r.Fail(QStringLiteral("firmware"));
    const QJsonObject f = v.toObject();
    FirmwareImage image;
    // The checks run left to right and stop at the first failure. `firmware` is assigned only
    // after the last one, so a half-read image is not handed on.
    if (!r.Text(f, "name", QStringLiteral("firmware.name"), ShortText, false, &image.name) ||
        !r.Int(f, "size", QStringLiteral("firmware.size"), 0, MaxImage, &image.size) ||
        !r.Sha(f, QStringLiteral("firmware"), &image.sha256))
        return false;
    *firmware = image;
    return true;
}

bool ReadUploaded(Reader& r, const QJsonObject& o, QList<UploadedFile>* files) {
    const QJsonValue v = o.value(QStringLiteral("uploaded"));
    if (v.isUndefined() || v.isNull())
        return true;
    // toArray() gives an empty array for any other type, so only the isArray() test tells a wrong
    // value from an empty list.
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() > MaxUploaded)
        return r.Fail(QStringLiteral("uploaded"));
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The position counts from 0, so a bad size in the third file is reported as
        // "uploaded[2].size".
        const QString path = QStringLiteral("uploaded[%1]").arg(i);
        if (!a[i].isObject())
            return r.Fail(path);
        const QJsonObject f = a[i].toObject();
        UploadedFile file;
        // Int() writes 64-bit values, so type and size pass through these two. With a limit of
        // 0xFFFF, or 65535, narrowing them to int loses nothing.
        qint64 type = 0;
        qint64 size = 0;
        if (!r.Text(f, "name", path + QStringLiteral(".name"), ShortText, false, &file.name) ||
            !r.Int(f, "type", path + QStringLiteral(".type"), 0, 0xFFFF, &type) ||
            !r.Int(f, "size", path + QStringLiteral(".size"), 0, 0xFFFF, &size) ||
            !r.Sha(f, path, &file.sha256))
            return false;
        file.type = int(type);
        file.size = int(size);
        *files << file;
    }
    return true;
}

// A backup named by a record is a path inside the data folder's backups, never one that climbs out of it.
bool SafeBackupPath(const QString& path) {
    if (path.isEmpty())
        return true;
    // The backslash is refused because Windows takes it as a separator, and the split below would
    // miss a ".." behind it.
    if (!path.startsWith(QLatin1String("backups/")) || path.contains(QLatin1Char('\\')))
        return false;
    // split() keeps empty parts, so "backups/" and "backups//a.json" fail as well as
    // "backups/../a.json".
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

// Gives the name stored in records, or an empty text for a kind that the table lacks.
QString JobKindKey(JobKind kind) {
    for (const auto& [value, name] : Kinds)
        if (value == kind)
            return QLatin1String(name);
    return {};
}

QString JobEndingKey(JobEnd ending) {
    for (const auto& [value, name] : Endings)
        if (value == ending)
            return QLatin1String(name);
    return {};
}

// Checks nothing: a record with an empty panel key or a malformed PC id is written as it stands,
// and ParseRecord then refuses it. The caller has to fill those in first.
QByteArray RecordToBytes(const RegisterRecord& r) {
    // The event is derived from whether there is a job, so the two agree as ParseRecord demands.
    // Times are written in UTC, whatever zone `at` was in.
    QJsonObject o{
        {QStringLiteral("format"), Format},
        {QStringLiteral("version"), RegisterRecord::FormatVersion},
        {QStringLiteral("at"), r.at.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("panel"), r.panel},
        {QStringLiteral("pc"), QJsonObject{{QStringLiteral("name"), r.pc.name},
                                           {QStringLiteral("id"), r.pc.id},
                                           {QStringLiteral("user"), r.pc.user}}},
        {QStringLiteral("port"), QJsonObject{{QStringLiteral("name"), r.port.name},
                                             {QStringLiteral("adapter"), r.port.adapter},
                                             {QStringLiteral("serial"), r.port.serial}}},
        {QStringLiteral("event"), r.job ? QStringLiteral("job") : QStringLiteral("reading")},
        {QStringLiteral("before"), ProfileOrNull(r.before)},
        {QStringLiteral("after"), ProfileOrNull(r.after)},
        {QStringLiteral("line"), r.line.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.line)},
    };
    // A reading has no "job" key at all, which ReadJob takes the same way as null.
    if (r.job)
        o.insert(QStringLiteral("job"), QJsonObject{{QStringLiteral("kind"), JobKindKey(r.job->kind)},
                                                    {QStringLiteral("ending"), JobEndingKey(r.job->ending)},
                                                    {QStringLiteral("line"), r.job->line},
                                                    {QStringLiteral("touched"), r.job->touched}});
    if (r.firmware)
        o.insert(QStringLiteral("firmware"),
                 QJsonObject{{QStringLiteral("name"), r.firmware->name},
                             {QStringLiteral("size"), r.firmware->size},
                             {QStringLiteral("sha256"), Hex(r.firmware->sha256)}});
    // Written even when empty, as [], which reads back as no files.
    QJsonArray uploaded;
    for (const UploadedFile& f : r.uploaded)
        uploaded.append(QJsonObject{{QStringLiteral("name"), f.name},
                                    {QStringLiteral("type"), f.type},
                                    {QStringLiteral("size"), f.size},
                                    {QStringLiteral("sha256"), Hex(f.sha256)}});
    o.insert(QStringLiteral("uploaded"), uploaded);
    o.insert(QStringLiteral("backup"),
             r.backup.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.backup));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<RegisterRecord> ParseRecord(const QByteArray& bytes, QString* error) {
    // The size is checked before parsing, so an oversized file costs no parsing work.
    if (bytes.size() > RecordMaxBytes) {
        *error = Texts::RecordTooLarge(RecordMaxBytes);
        return std::nullopt;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = Texts::RecordDamaged(Texts::ProfileNotJson(parse.offset));
        return std::nullopt;
    }
    // object() is empty for an array, so both tests lead to the same answer: valid JSON, but not a
    // record.
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.value(QStringLiteral("format")).toString() != Format) {
        *error = Texts::RecordNotARecord();
        return std::nullopt;
    }
    Reader r(error);
    qint64 version = 0;
    // The upper limit lets the cast to int below keep the number exact.
    if (!r.Int(o, "version", QStringLiteral("version"), 1, INT_MAX, &version))
        return std::nullopt;
    // Decided before the other fields are read, so a file in another format version is reported as
    // such and not as one with a damaged field.
    if (version != RegisterRecord::FormatVersion) {
        *error = Texts::RecordVersionUnsupported(int(version), RegisterRecord::FormatVersion);
        return std::nullopt;
    }
    RegisterRecord rec;
    QString at;
    QString event;
    QJsonObject pc;
    QJsonObject port;
    if (!r.Text(o, "at", QStringLiteral("at"), 64, false, &at))
        return std::nullopt;
    // A time with an offset is accepted and converted, and the year is checked after that:
    // 2000-01-01T01:00:00+03:00 becomes 22:00 on 31 December 1999 and is refused.
    rec.at = QDateTime::fromString(at, Qt::ISODateWithMs).toUTC();
    if (!rec.at.isValid() || rec.at.date().year() < 2000 || rec.at.date().year() > 9999) {
        // The result of Fail() is dropped, as this function returns an optional; the call is there
        // for the reason it stores.
        r.Fail(QStringLiteral("at"));
        return std::nullopt;
    }
    static const QRegularExpression pcId(QStringLiteral("^[0-9a-f]{12}$"));
    // The order counts: each Object() call fills `pc` or `port` before the fields inside it are
    // read.
    if (!r.Text(o, "panel", QStringLiteral("panel"), ShortText, false, &rec.panel) ||
        !r.Object(o, "pc", &pc) ||
        !r.Text(pc, "name", QStringLiteral("pc.name"), ShortText, true, &rec.pc.name) ||
        !r.Text(pc, "id", QStringLiteral("pc.id"), 12, false, &rec.pc.id) ||
        !r.Text(pc, "user", QStringLiteral("pc.user"), ShortText, true, &rec.pc.user) ||
        !r.Object(o, "port", &port) ||
        !r.Text(port, "name", QStringLiteral("port.name"), LongText, true, &rec.port.name) ||
        !r.Text(port, "adapter", QStringLiteral("port.adapter"), ShortText, true, &rec.port.adapter) ||
        !r.Text(port, "serial", QStringLiteral("port.serial"), ShortText, true, &rec.port.serial) ||
        !r.Text(o, "event", QStringLiteral("event"), 16, false, &event))
        return std::nullopt;
    // The length was limited above; this pattern adds that the id is 12 lower-case hex digits, so
    // "A1B2C3D4E5F6" is refused.
    if (!pcId.match(rec.pc.id).hasMatch()) {
        r.Fail(QStringLiteral("pc.id"));
        return std::nullopt;
    }
    if (!ReadJob(r, o, &rec.job) || !r.Profile(o, "before", &rec.before) ||
        !r.Profile(o, "after", &rec.after) || !ReadLine(r, o, &rec.line) ||
        !ReadFirmware(r, o, &rec.firmware) || !ReadUploaded(r, o, &rec.uploaded) ||
        !r.Text(o, "backup", QStringLiteral("backup"), LongText, true, &rec.backup))
        return std::nullopt;
    // The event and its parts agree: a job says what it was, a reading read the panel whole.
    const bool job = event == QLatin1String("job");
    // A "reading" that carries a job fails, as does a "job" without one. A reading must also have
    // "after" and must not have "before", while a job may lack either profile.
    if ((!job && event != QLatin1String("reading")) || job != rec.job.has_value() ||
        (!job && (!rec.after || rec.before))) {
        r.Fail(QStringLiteral("event"));
        return std::nullopt;
    }
    // An empty path passes, as a record need not name a backup.
    if (!SafeBackupPath(rec.backup)) {
        r.Fail(QStringLiteral("backup"));
        return std::nullopt;
    }
    return rec;
}
