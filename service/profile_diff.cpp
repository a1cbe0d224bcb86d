// Comparing a panel with a profile, and the comparison's two forms.
#include "service/profile_diff.h"

#include "filestore/file_list.h"
#include "filestore/file_type_name.h"
#include "texts/link_texts.h"
#include "texts/service_texts.h"

#include <QHash>
#include <QJsonArray>

#include <vector>

namespace {

bool SamePlan(const ProfilePlan& a, const ProfilePlan& b) {
    if (!a.number || !b.number)
        return !a.number && !b.number;
    if (a.name && b.name)
        return *a.name == *b.name;
    return !a.name && !b.name && *a.number == *b.number;
}

const char* FieldKey(ConstantDifference::Field field) {
    switch (field) {
    case ConstantDifference::Field::Identifier:
        return "identifier";
    case ConstantDifference::Field::Correction:
        return "correction";
    case ConstantDifference::Field::TimeZoneOffset:
        return "tz_offset";
    case ConstantDifference::Field::DaylightSaving:
        break;
    }
    return "daylight";
}

const char* KindKey(FileDifference::Kind kind) {
    switch (kind) {
    case FileDifference::Kind::Missing:
        return "missing";
    case FileDifference::Kind::Extra:
        return "extra";
    case FileDifference::Kind::Changed:
        break;
    }
    return "changed";
}

QJsonValue PlanJson(const ProfilePlan& plan) {
    return QJsonObject{
        {QStringLiteral("number"), plan.number ? QJsonValue(*plan.number) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("name"), plan.name ? QJsonValue(*plan.name) : QJsonValue(QJsonValue::Null)}};
}

QJsonValue FileJson(const std::optional<ProfileFile>& f) {
    return QJsonObject{{QStringLiteral("number"), f->number},
                       {QStringLiteral("name"), f->name},
                       {QStringLiteral("type"), f->type},
                       {QStringLiteral("size"), f->size}};
}

QString ConstantLine(const ConstantDifference& d) {
    switch (d.field) {
    case ConstantDifference::Field::Identifier:
        return Texts::DiffIdentifier(d.panel.toString(), d.profile.toString());
    case ConstantDifference::Field::Correction:
        return Texts::DiffCorrection(d.panel.toInt(), d.profile.toInt());
    case ConstantDifference::Field::TimeZoneOffset:
        return Texts::DiffTimeZoneOffset(d.panel.toInt(), d.profile.toInt());
    case ConstantDifference::Field::DaylightSaving:
        break;
    }
    return Texts::DiffDaylightSaving(DaylightInWords(d.panel.toInt()), DaylightInWords(d.profile.toInt()));
}

QString FileLine(const FileDifference& d) {
    switch (d.kind) {
    case FileDifference::Kind::Missing:
        return Texts::DiffFileMissing(ShownFileName(d.profile->name), d.profile->number);
    case FileDifference::Kind::Extra:
        return Texts::DiffFileExtra(ShownFileName(d.panel->name), d.panel->number);
    case FileDifference::Kind::Changed:
        break;
    }
    return Texts::DiffFileChanged(ShownFileName(d.profile->name), FileShapeInWords(*d.panel),
                                  FileShapeInWords(*d.profile));
}

} // namespace

QString DaylightInWords(int value) {
    const QStringList names = Texts::DaylightSavingNames();
    return value >= 0 && value < names.size() ? names[value] : QString::number(value);
}

QString PlanInWords(const ProfilePlan& plan) {
    if (!plan.number)
        return Texts::PlanNone();
    return plan.name ? Texts::DiffPlanFile(*plan.number, ShownFileName(*plan.name))
                     : Texts::DiffPlanNotStored(*plan.number);
}

QString FileShapeInWords(const ProfileFile& f) {
    return Texts::DiffFileShape(FileTypeName(std::uint16_t(f.type)), Texts::FileSize(f.size));
}

ProfileDiff DiffProfiles(const PanelProfile& panel, const PanelProfile& profile) {
    ProfileDiff diff;
    using Field = ConstantDifference::Field;
    const ConstantsValues& a = panel.constants;
    const ConstantsValues& b = profile.constants;
    if (a.Identifier != b.Identifier)
        diff.constants.append({Field::Identifier, a.Identifier, b.Identifier});
    if (a.Correction != b.Correction)
        diff.constants.append({Field::Correction, a.Correction, b.Correction});
    if (a.TimeZoneOffset != b.TimeZoneOffset)
        diff.constants.append({Field::TimeZoneOffset, a.TimeZoneOffset, b.TimeZoneOffset});
    if (a.DaylightSaving != b.DaylightSaving)
        diff.constants.append({Field::DaylightSaving, a.DaylightSaving, b.DaylightSaving});
    for (int which : {1, 2}) {
        const ProfilePlan mine = panel.Plan(which);
        const ProfilePlan saved = profile.Plan(which);
        if (!SamePlan(mine, saved))
            diff.plans.append({which, mine, saved});
    }

    // The panel's files by name, each taken once.
    QHash<QString, QList<qsizetype>> unmatched;
    for (qsizetype i = panel.files.size() - 1; i >= 0; --i)
        unmatched[panel.files[i].name].append(i);
    std::vector<bool> matched(std::size_t(panel.files.size()), false);
    for (const ProfileFile& saved : profile.files) {
        QList<qsizetype>& same = unmatched[saved.name];
        if (same.isEmpty()) {
            diff.files.append({FileDifference::Kind::Missing, std::nullopt, saved});
            continue;
        }
        const qsizetype at = same.takeLast();
        matched[std::size_t(at)] = true;
        const ProfileFile& mine = panel.files[at];
        if (mine.type != saved.type || mine.size != saved.size)
            diff.files.append({FileDifference::Kind::Changed, mine, saved});
    }
    for (qsizetype i = 0; i < panel.files.size(); ++i)
        if (!matched[std::size_t(i)])
            diff.files.append({FileDifference::Kind::Extra, panel.files[i], std::nullopt});
    return diff;
}

QJsonObject DiffToJson(const ProfileDiff& diff) {
    QJsonArray constants;
    for (const ConstantDifference& d : diff.constants)
        constants.append(QJsonObject{{QStringLiteral("field"), QLatin1String(FieldKey(d.field))},
                                     {QStringLiteral("panel"), d.panel},
                                     {QStringLiteral("profile"), d.profile}});
    QJsonArray plans;
    for (const PlanDifference& d : diff.plans)
        plans.append(QJsonObject{{QStringLiteral("plan"), d.plan},
                                 {QStringLiteral("panel"), PlanJson(d.panel)},
                                 {QStringLiteral("profile"), PlanJson(d.profile)}});
    QJsonArray files;
    for (const FileDifference& d : diff.files) {
        QJsonObject o{{QStringLiteral("change"), QLatin1String(KindKey(d.kind))}};
        if (d.panel)
            o.insert(QStringLiteral("panel"), FileJson(d.panel));
        if (d.profile)
            o.insert(QStringLiteral("profile"), FileJson(d.profile));
        files.append(o);
    }
    return QJsonObject{{QStringLiteral("same"), diff.IsEmpty()},
                       {QStringLiteral("constants"), constants},
                       {QStringLiteral("plans"), plans},
                       {QStringLiteral("files"), files}};
}

QStringList DiffToText(const ProfileDiff& diff) {
    if (diff.IsEmpty())
        return {Texts::DiffNone()};
    QStringList lines{Texts::DiffHeading()};
    for (const ConstantDifference& d : diff.constants)
        lines << ConstantLine(d);
    for (const PlanDifference& d : diff.plans)
        lines << Texts::DiffPlan(d.plan, PlanInWords(d.panel), PlanInWords(d.profile));
    for (const FileDifference& d : diff.files)
        lines << FileLine(d);
    return lines;
}
