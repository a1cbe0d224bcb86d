// Reading a workshop plan: every key known, every value in its field's range, every file read and every
// unit's identifier checked, so that a mistake stops the run before a panel is touched.
#include "cli/workshop/plan.h"

#include "cli/arguments/chosen_files.h"
#include "cli/arguments/constants_change.h"
#include "cli/usage_error.h"
#include "device/constants_rules.h"
#include "filestore/upload_checks.h"
#include "texts/cli_texts.h"
#include "texts/front_texts.h"
#include "texts/link_texts.h"
#include "texts/workshop_texts.h"
#include "userfile/user_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A plan is a few hundred bytes: far more is some other file, and is not read into memory.
constexpr qint64 PlanMaxBytes = 1 << 20;
const QString Format = QStringLiteral("ostrand-workshop-plan");

// The fields of one JSON object, each read once and checked; a key nobody asked for is a mistake.
class Fields {
public:
    Fields(QJsonObject object, QString where) : object_(std::move(object)), where_(std::move(where)) {}

    [[noreturn]] void Bad(const QString& key) const { throw UsageError(Texts::PlanFieldBad(Path(key))); }
    // Gives the key's place in the plan for messages: "first" inside "constants" becomes
    // "constants.first", while a top-level key stands alone.
    QString Path(const QString& key) const {
        return where_.isEmpty() ? key : where_ + QLatin1Char('.') + key;
    }

    // Notes the key as known even when it is absent. nullopt means absent only: a JSON null comes
    // back as a value, which PlanFile relies on.
    std::optional<QJsonValue> Take(const char* key) {
        const QString k = QLatin1String(key);
        known_ << k;
        if (!object_.contains(k))
            return std::nullopt;
        return object_.value(k);
    }
    // An absent key gives nullopt, a wrong one throws. JSON has a single number type, so 3.0
    // passes as 3, while 1.5 is refused because its int, 1, differs from it.
    std::optional<int> Int(const char* key, int low, int high) {
        const std::optional<QJsonValue> v = Take(key);
        if (!v)
            return std::nullopt;
        const double d = v->toDouble(0.5);
        if (!v->isDouble() || d != double(int(d)) || d < low || d > high)
            Bad(QLatin1String(key));
        return int(d);
    }
    // An empty string is refused like a wrong type, so callers need not test for one.
    std::optional<QString> String(const char* key) {
        const std::optional<QJsonValue> v = Take(key);
        if (!v)
            return std::nullopt;
        if (!v->isString() || v->toString().isEmpty())
            Bad(QLatin1String(key));
        return v->toString();
    }
    // After every field was taken: a key left over is misspelt or unknown.
    void NoOthers() const {
        // Compares with what Take has noted, so a new field must be taken before this call or
        // plans using it are refused.
        for (const QString& key : object_.keys())
            if (!known_.contains(key))
                throw UsageError(Texts::PlanKeyUnknown(Path(key)));
    }

private:
    QJsonObject object_;
    // The object's place in the plan, empty for the top level.
    QString where_;
    // Keys asked for so far, whether the plan has them or not.
    QStringList known_;
};

// Relative names count from the plan's own directory, not the current one, so a plan and its files
// can be moved together. An absolute name keeps its place.
QString Resolved(const QDir& base, const QString& given) {
    return QFileInfo(base.absoluteFilePath(given)).absoluteFilePath();
}

WorkshopFile ReadFile(const QDir& base, const QString& given, bool force) {
    WorkshopFile f;
    // The plan's own wording is kept beside the resolved path that is read.
    f.given = given;
    f.path = Resolved(base, given);
    f.contents = ReadForPanel(f.path, MaxStoreSize, UploadRefusalText(UploadRefusal::urTooLarge));
    // What the panel will list: the same header the upload builds.
    const FileUpload upload = BuildFileUpload(f.path, f.contents, MaxStoreSize + UploadSpaceReserve);
    if (upload.Refusal != UploadRefusal::urNone)
        throw RefusedFile(QStringLiteral("%1: %2").arg(f.path, UploadRefusalText(upload.Refusal)));
    const FileInfo stored = StoredFileOf(upload);
    f.storedName = stored.Name;
    f.type = stored.TypeCode;
    f.size = stored.Size;
    // A file the panel holds already is not uploaded again here, so only its type can be a slip.
    if (f.type == 0 && !force)
        throw UsageError(Texts::UploadTypeUnknown(f.path) + Texts::UploadForceHint());
    return f;
}

// Keeps three cases apart: an absent key gives nullopt, an explicit null an empty
// WorkshopPlanFile, and anything else must be a file's name or its number from 1 to 255.
std::optional<WorkshopPlanFile> PlanFile(Fields& fields, const char* key) {
    const std::optional<QJsonValue> v = fields.Take(key);
    if (!v)
        return std::nullopt;
    if (v->isNull())
        return WorkshopPlanFile{};
    if (v->isString() && !v->toString().isEmpty())
        return WorkshopPlanFile{v->toString()};
    const double d = v->toDouble(0.5);
    if (v->isDouble() && d == double(int(d)) && d >= 1 && d <= 255)
        return WorkshopPlanFile{int(d)};
    // Bad never returns, so no return is needed after it.
    fields.Bad(QLatin1String(key));
}

WorkshopConstants ReadConstants(const QJsonObject& object, int units, bool force) {
    Fields c(object, QStringLiteral("constants"));
    WorkshopConstants k;
    // Either one pattern for all units or a list of names. Take is used because String would
    // refuse the list.
    if (const std::optional<QJsonValue> id = c.Take("identifier")) {
        if (id->isString()) {
            k.pattern = id->toString();
        } else if (id->isArray()) {
            for (const QJsonValue& v : id->toArray()) {
                if (!v.isString())
                    c.Bad(QStringLiteral("identifier"));
                k.identifiers << v.toString();
            }
            // Three names for four units stop here. Enough names is still no promise: those the
            // register's panels carry are passed over, and WorkshopNumbering::Next may yet run
            // out.
            if (k.identifiers.size() < units)
                throw UsageError(Texts::PlanIdentifiersTooFew(int(k.identifiers.size()), units));
        } else {
            c.Bad(QStringLiteral("identifier"));
        }
    }
    // The only number here with a default; the others stay nullopt when the plan leaves them out.
    k.first = c.Int("first", 0, 1'000'000).value_or(1);
    k.correction = c.Int("correction", -128, 127);
    k.tzOffset = c.Int("tz_offset", TimeZoneRange.low, TimeZoneRange.high);
    // Without an offset there is nothing to doubt, and force lets a doubtful one through.
    if (const QString doubt = k.tzOffset ? TimeZoneDoubt(*k.tzOffset) : QString(); !doubt.isEmpty() && !force)
        throw UsageError(Texts::ConstantsNotSaved(doubt + Texts::PlanForceHint()));
    k.daylight = c.Int("daylight", 0, 1);
    k.plan1 = PlanFile(c, "plan1");
    k.plan2 = PlanFile(c, "plan2");
    c.NoOthers();
    return k;
}

// "{n}", "{n:0W}", "{{", "}}", and any other brace (a mistake).
const QRegularExpression& PatternFields() {
    // The order of the alternatives matters: doubled braces are tried first, so "{{n}}" is the
    // literal text "{n}". "{n:10}" fits no field, and its lone brace is caught by the last
    // alternative. Built once, on first use.
    static const QRegularExpression fields(QStringLiteral("\\{\\{|\\}\\}|\\{n(?::0([1-9]))?\\}|[{}]"));
    return fields;
}

// Calls text(literal) and number(width) along the pattern.
template <typename Text, typename Number> void WalkPattern(const QString& pattern, Text text, Number number) {
    // Marks the end of the last token; what lies between it and the next is literal text.
    // "P-{n:03}!" calls text("P-"), number(3), text("!"). The literal may be empty, which is
    // harmless to callers that append.
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = PatternFields().globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text(pattern.mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        const QString token = m.captured();
        // A doubled brace stands for a single one.
        if (token == QLatin1String("{{") || token == QLatin1String("}}"))
            text(QString(token.front()));
        else if (token.startsWith(QLatin1String("{n")))
            number(m.captured(1).isEmpty() ? 0 : m.captured(1).toInt());
        else
            throw UsageError(Texts::PlanIdentifierPatternBad(pattern));
    }
    text(pattern.mid(at));
}

} // namespace

// The width is a minimum: with "{n:03}", 7 becomes "007" and 1234 stays "1234". Width 0, from a
// plain "{n}", adds no zeros. Throws UsageError for a malformed pattern, through WalkPattern.
QString ExpandIdentifier(const QString& pattern, int n) {
    QString out;
    WalkPattern(
        pattern, [&](const QString& text) { out += text; },
        [&](int width) { out += QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); });
    return out;
}

// The reverse of ExpandIdentifier: turns the pattern into a regular expression with its literal
// parts escaped, reads the number, then expands it again to compare.
std::optional<int> IdentifierNumber(const QString& pattern, const QString& identifier) {
    QString expression;
    bool numbered = false;
    WalkPattern(
        pattern, [&](const QString& text) { expression += QRegularExpression::escape(text); },
        [&](int) {
            // The width is ignored here, as the comparison at the end settles the zeros.
            expression += QStringLiteral("([0-9]+)");
            numbered = true;
        });
    // A pattern without a number yields nullopt for every identifier, which is how
    // WorkshopNumbering::Next recognises a fixed name.
    if (!numbered)
        return std::nullopt;
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(identifier);
    // Stays false without a match and also when the digits exceed an int. Only the first number is
    // read; any further ones are checked by expanding again.
    bool ok = false;
    const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
    // Written as the pattern writes it: "ПУЛЬТ-7" is no number of "ПУЛЬТ-{n:03}", nor "05-6" of "{n:02}-{n}".
    if (!ok || ExpandIdentifier(pattern, n) != identifier)
        return std::nullopt;
    return n;
}

// Goes through the parser of constants changes for its checks alone; the parsed change is dropped.
void CheckIdentifier(const QString& identifier) {
    ParseConstantsChange({QStringLiteral("identifier=") + identifier});
}

WorkshopPlan LoadWorkshopPlan(const QString& path, int units, bool force) {
    const UserFile file = ReadUserFile(path, PlanMaxBytes);
    if (!file.ok())
        throw UsageError(UserFileProblemText(path, file, PlanMaxBytes));
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.contents, &parse);
    // Broken JSON and valid JSON that is no object, such as an array, share one message; the
    // latter has no parse error to point at and gives offset 0.
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        throw UsageError(
            Texts::PlanNotJson(path, parse.error != QJsonParseError::NoError ? parse.offset : 0));

    const QDir base = QFileInfo(path).absoluteDir();
    WorkshopPlan plan;
    plan.path = path;
    Fields top(doc.object(), {});
    if (const std::optional<QString> format = top.String("format"); format && *format != Format)
        top.Bad(QStringLiteral("format"));
    // Called for its check alone: a version may be left out, but if given must be 1. The call also
    // makes the key known to NoOthers.
    top.Int("version", 1, 1);
    if (const std::optional<QString> firmware = top.String("firmware")) {
        CliImage image = ReadImage(Resolved(base, *firmware), force);
        plan.firmwarePath = image.path;
        plan.firmware = std::move(image.bytes);
        plan.firmwareLabel = image.label;
    }
    if (const std::optional<QJsonValue> verify = top.Take("verify_first")) {
        if (!verify->isBool())
            top.Bad(QStringLiteral("verify_first"));
        plan.verifyFirst = verify->toBool();
    }
    if (const std::optional<QJsonValue> files = top.Take("files")) {
        if (!files->isArray())
            top.Bad(QStringLiteral("files"));
        // Files keep the plan's order, and each is read and checked at once, so the first unusable
        // one ends the loading.
        for (const QJsonValue& v : files->toArray()) {
            if (!v.isString() || v.toString().isEmpty())
                top.Bad(QStringLiteral("files"));
            plan.files.push_back(ReadFile(base, v.toString(), force));
        }
    }
    if (const std::optional<QJsonValue> constants = top.Take("constants")) {
        if (!constants->isObject())
            top.Bad(QStringLiteral("constants"));
        plan.constants = ReadConstants(constants->toObject(), units, force);
    }
    // Must follow the last Take on the top level. The keys inside "constants" were checked by
    // ReadConstants.
    top.NoOthers();
    // The identifiers as the panel will take them: not too long, every character carried. Numbers past
    // these are checked when a unit is given one.
    if (plan.constants && plan.constants->pattern)
        for (int unit = 0; unit < units; ++unit)
            CheckIdentifier(ExpandIdentifier(*plan.constants->pattern, plan.constants->first + unit));
    // The whole list is checked, not just the first entries for the units, since numbering skips
    // names already taken and may reach any of them.
    if (plan.constants)
        for (const QString& id : plan.constants->identifiers)
            CheckIdentifier(id);
    return plan;
}
