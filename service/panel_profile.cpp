// Building a profile from a refresh, and its JSON form both ways. The parser checks every field's type and
// range, and that each plan's name is the name of the file it numbers, so a damaged or hand-edited file is
// refused with the field named instead of being restored wrongly.
#include "service/panel_profile.h"

#include "texts/service_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString Format = QStringLiteral("ostrand-panel-profile");

QJsonValue OrNull(const std::optional<int>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue OrNull(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonObject PlanJson(const ProfilePlan& plan) {
    return {{QStringLiteral("number"), OrNull(plan.number)}, {QStringLiteral("name"), OrNull(plan.name)}};
}

// Reads fields of one object, naming the first one that is missing or wrong.
class Fields {
public:
    Fields(const QJsonObject& object, QString path, QString* error)
        : object_(object), path_(std::move(path)), error_(error) {}

    bool Int(const char* key, int lo, int hi, int* out) const {
        const QJsonValue v = object_.value(QLatin1String(key));
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || d < lo || d > hi)
            return Bad(key);
        *out = int(d);
        return true;
    }
    bool String(const char* key, QString* out) const {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (!v.isString())
            return Bad(key);
        *out = v.toString();
        return true;
    }
    bool OptionalInt(const char* key, int lo, int hi, std::optional<int>* out) const {
        if (object_.value(QLatin1String(key)).isNull()) {
            out->reset();
            return true;
        }
        int v = 0;
        if (!Int(key, lo, hi, &v))
            return false;
        *out = v;
        return true;
    }
    bool OptionalString(const char* key, std::optional<QString>* out) const {
        if (object_.value(QLatin1String(key)).isNull()) {
            out->reset();
            return true;
        }
        QString v;
        if (!String(key, &v))
            return false;
        *out = v;
        return true;
    }
    bool Object(const char* key, QJsonObject* out) const {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (!v.isObject())
            return Bad(key);
        *out = v.toObject();
        return true;
    }
    bool Array(const char* key, QJsonArray* out) const {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (!v.isArray())
            return Bad(key);
        *out = v.toArray();
        return true;
    }
    QString Path(const QString& key) const { return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key; }
    bool Bad(const char* key) const { return Fail(Texts::ProfileFieldBad(Path(QLatin1String(key)))); }
    bool Fail(const QString& detail) const {
        *error_ = Texts::ProfileDamaged(detail);
        return false;
    }

private:
    QJsonObject object_;
    QString path_;
    QString* error_;
};

bool ParseFiles(const QJsonArray& array, QList<ProfileFile>* files, QString* error) {
    if (array.size() > MaxFiles) {
        *error = Texts::ProfileDamaged(Texts::ProfileFieldBad(QStringLiteral("files")));
        return false;
    }
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString path = QStringLiteral("files[%1]").arg(i);
        if (!array[i].isObject()) {
            *error = Texts::ProfileDamaged(Texts::ProfileFieldBad(path));
            return false;
        }
        const Fields f(array[i].toObject(), path, error);
        ProfileFile file;
        if (!f.Int("number", 1, MaxFiles, &file.number) || !f.String("name", &file.name) ||
            !f.Int("type", 0, 0xFFFF, &file.type) || !f.Int("size", 0, 0xFFFF, &file.size))
            return false;
        // The number is the file's place in the store; anything else would renumber the plans.
        if (file.number != i + 1)
            return f.Bad("number");
        files->append(file);
    }
    return true;
}

bool ParsePlan(const Fields& constants, const char* key, const QList<ProfileFile>& files, int* index,
               QString* error) {
    QJsonObject object;
    if (!constants.Object(key, &object))
        return false;
    const Fields f(object, constants.Path(QLatin1String(key)), error);
    ProfilePlan plan;
    if (!f.OptionalInt("number", 1, NoPlan, &plan.number) || !f.OptionalString("name", &plan.name))
        return false;
    const std::optional<QString> stored = plan.number && *plan.number <= files.size()
                                              ? std::optional(files[*plan.number - 1].name)
                                              : std::nullopt;
    if (plan.name != stored)
        return f.Fail(Texts::ProfilePlanNameWrong(f.Path(QStringLiteral("name"))));
    *index = plan.number ? *plan.number - 1 : NoPlan;
    return true;
}

} // namespace

const ProfileFile* FindFileByName(const QList<ProfileFile>& files, const QString& name) {
    const auto file =
        std::find_if(files.begin(), files.end(), [&](const ProfileFile& f) { return f.name == name; });
    return file == files.end() ? nullptr : &*file;
}

ProfilePlan PanelProfile::Plan(int which) const {
    const int index = which == 1 ? constants.Plan1 : constants.Plan2;
    if (index < 0 || index >= NoPlan)
        return {};
    ProfilePlan plan{index + 1, std::nullopt};
    if (index < files.size())
        plan.name = files[index].name;
    return plan;
}

std::optional<PanelProfile> BuildProfile(const PanelReading& reading, const QString& port,
                                         const QDateTime& readAt, QString* error) {
    if (!reading.constants) {
        *error = Texts::ProfileMissingConstants();
        return std::nullopt;
    }
    if (!reading.freeBytes) {
        *error = Texts::ProfileMissingFreeSpace();
        return std::nullopt;
    }
    PanelProfile p;
    p.port = port;
    p.readAt = readAt.toUTC();
    p.constants = *reading.constants;
    p.freeBytes = *reading.freeBytes;
    for (qsizetype i = 0; i < reading.files.size(); ++i) {
        const std::optional<FileInfo>& info = reading.files[i];
        if (!info) {
            *error = Texts::ProfileMissingFile(int(i + 1));
            return std::nullopt;
        }
        p.files.append(ProfileFile{int(i + 1), info->Name, info->TypeCode, info->Size});
    }
    return p;
}

QJsonObject ProfileToJson(const PanelProfile& p) {
    QJsonArray files;
    for (const ProfileFile& f : p.files)
        files.append(QJsonObject{{QStringLiteral("number"), f.number},
                                 {QStringLiteral("name"), f.name},
                                 {QStringLiteral("type"), f.type},
                                 {QStringLiteral("size"), f.size}});
    const ConstantsValues& c = p.constants;
    return QJsonObject{
        {QStringLiteral("format"), Format},
        {QStringLiteral("version"), PanelProfile::FormatVersion},
        {QStringLiteral("identifier"), c.Identifier},
        {QStringLiteral("port"), p.port},
        {QStringLiteral("read_at"), p.readAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("constants"), QJsonObject{{QStringLiteral("correction"), c.Correction},
                                                  {QStringLiteral("tz_offset"), c.TimeZoneOffset},
                                                  {QStringLiteral("daylight"), c.DaylightSaving},
                                                  {QStringLiteral("plan1"), PlanJson(p.Plan(1))},
                                                  {QStringLiteral("plan2"), PlanJson(p.Plan(2))}}},
        {QStringLiteral("files"), files},
        {QStringLiteral("free"), p.freeBytes},
    };
}

QByteArray ProfileToBytes(const PanelProfile& profile) {
    return QJsonDocument(ProfileToJson(profile)).toJson(QJsonDocument::Indented);
}

std::optional<PanelProfile> ParseProfile(const QByteArray& bytes, QString* error) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = Texts::ProfileDamaged(Texts::ProfileNotJson(parse.offset));
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = Texts::ProfileNotAProfile();
        return std::nullopt;
    }
    return ProfileFromJson(doc.object(), error);
}

std::optional<PanelProfile> ProfileFromJson(const QJsonObject& root, QString* error) {
    if (root.value(QStringLiteral("format")).toString() != Format) {
        *error = Texts::ProfileNotAProfile();
        return std::nullopt;
    }
    const Fields top(root, {}, error);
    int version = 0;
    if (!top.Int("version", 1, INT_MAX, &version))
        return std::nullopt;
    if (version != PanelProfile::FormatVersion) {
        *error = Texts::ProfileVersionUnsupported(version, PanelProfile::FormatVersion);
        return std::nullopt;
    }
    PanelProfile p;
    QString readAt;
    QJsonObject constants;
    QJsonArray files;
    if (!top.String("identifier", &p.constants.Identifier) || !top.String("port", &p.port) ||
        !top.String("read_at", &readAt) || !top.Object("constants", &constants) ||
        !top.Array("files", &files) || !top.Int("free", 0, 0xFFFF, &p.freeBytes))
        return std::nullopt;
    if (p.constants.Identifier.size() > ConstantsIdentifierMax) {
        top.Bad("identifier");
        return std::nullopt;
    }
    p.readAt = QDateTime::fromString(readAt, Qt::ISODateWithMs).toUTC();
    if (!p.readAt.isValid()) {
        top.Bad("read_at");
        return std::nullopt;
    }
    if (!ParseFiles(files, &p.files, error))
        return std::nullopt;
    const Fields c(constants, QStringLiteral("constants"), error);
    ConstantsValues& v = p.constants;
    if (!c.Int("correction", -128, 127, &v.Correction) ||
        !c.Int("tz_offset", -32768, 32767, &v.TimeZoneOffset) ||
        !c.Int("daylight", 0, 255, &v.DaylightSaving) || !ParsePlan(c, "plan1", p.files, &v.Plan1, error) ||
        !ParsePlan(c, "plan2", p.files, &v.Plan2, error))
        return std::nullopt;
    return p;
}
