// The target is computed afresh from every attempt's first reading: a retry may find the panel as an
// earlier attempt left it, or another panel.
#include "cli/workshop/target.h"

#include "device/constants_rules.h"
#include "texts/link_texts.h"
#include "texts/workshop_texts.h"

#include <algorithm>

namespace {

QString BaseName(const QString& stored) {
    const QString name = stored.trimmed(); // an even-length name was stored with a blank behind it
    const qsizetype cut = std::max({name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')),
                                    name.lastIndexOf(QLatin1Char(':'))});
    return name.mid(cut + 1);
}

int PlanValue(int index) {
    return index < 0 || index >= NoPlan ? NoPlan : index;
}

// Where a plan on file `index` of `before` stands once the files are `after`: the same place while it holds
// a file of the same name, else the first file of that name, else none.
int FollowedPlan(int index, const QList<ProfileFile>& before, const QList<ProfileFile>& after) {
    if (index < 0 || index >= before.size())
        return NoPlan;
    const QString& name = before[index].name;
    if (index < after.size() && after[index].name == name)
        return index;
    const ProfileFile* found = FindFileByName(after, name);
    return found ? found->number - 1 : NoPlan;
}

bool SameConstants(const ConstantsValues& a, const ConstantsValues& b) {
    return a.Identifier == b.Identifier && a.Correction == b.Correction &&
           a.TimeZoneOffset == b.TimeZoneOffset && a.DaylightSaving == b.DaylightSaving &&
           PlanValue(a.Plan1) == PlanValue(b.Plan1) && PlanValue(a.Plan2) == PlanValue(b.Plan2);
}

} // namespace

std::optional<WorkshopTarget> PlanTarget(const PanelProfile& now, const WorkshopPlan& plan,
                                         const std::optional<QString>& identifier,
                                         std::optional<int> uploadsFrom, QString* error) {
    WorkshopTarget t;
    QStringList planNames;
    for (const WorkshopFile& f : plan.files)
        planNames << f.storedName;

    // What a cut-off upload of an earlier attempt left behind it is removed, highest first: its header may
    // promise data that never arrived.
    QList<ProfileFile> kept;
    for (const ProfileFile& f : now.files) {
        if (uploadsFrom && f.number > *uploadsFrom && planNames.contains(f.name))
            continue;
        kept << f;
    }
    for (auto f = now.files.rbegin(); f != now.files.rend(); ++f) {
        if (!(uploadsFrom && f->number > *uploadsFrom && planNames.contains(f->name)))
            continue;
        FileInfo info;
        info.Index = std::uint8_t(f->number - 1);
        info.Name = f->name;
        info.TypeCode = std::uint16_t(f->type);
        info.Size = std::uint16_t(f->size);
        t.removals.push_back(JobRequest::Remove(info.Index, info));
    }

    PanelProfile target = now;
    target.files.clear();
    for (const ProfileFile& f : kept)
        target.files.append(ProfileFile{int(target.files.size() + 1), f.name, f.type, f.size});
    for (const WorkshopFile& f : plan.files) {
        const bool stored = std::any_of(kept.begin(), kept.end(), [&](const ProfileFile& k) {
            return k.name == f.storedName && k.type == f.type && k.size == f.size;
        });
        if (stored)
            continue;
        t.uploads.push_back({f.path, f.contents, false});
        t.uploadNames << f.storedName;
        target.files.append(ProfileFile{int(target.files.size() + 1), f.storedName, f.type, f.size});
    }

    t.constants = now.constants;
    // The file jobs point the plans back at their files by name, or at none where the file is gone or
    // was none; the plan's own constants below may then set them.
    if (!t.removals.empty() || !t.uploads.empty())
        for (int* plan : {&t.constants.Plan1, &t.constants.Plan2})
            *plan = FollowedPlan(*plan, now.files, target.files);
    if (const std::optional<WorkshopConstants>& c = plan.constants) {
        if (identifier)
            t.constants.Identifier = *identifier;
        t.constants.Correction = c->correction.value_or(t.constants.Correction);
        t.constants.TimeZoneOffset = c->tzOffset.value_or(t.constants.TimeZoneOffset);
        t.constants.DaylightSaving = c->daylight.value_or(t.constants.DaylightSaving);
        const std::optional<WorkshopPlanFile>* plans[2] = {&c->plan1, &c->plan2};
        int* indexes[2] = {&t.constants.Plan1, &t.constants.Plan2};
        for (int k = 0; k < 2; ++k) {
            if (!*plans[k])
                continue;
            const WorkshopPlanFile& want = **plans[k];
            if (std::holds_alternative<std::monostate>(want)) {
                *indexes[k] = NoPlan;
            } else if (const int* number = std::get_if<int>(&want)) {
                if (*number > target.files.size()) {
                    *error = Texts::PlanNoSuchFile(k + 1, *number, int(target.files.size()));
                    return std::nullopt;
                }
                *indexes[k] = *number - 1;
            } else {
                // The plan's own file of that name first, then a stored name, then a stored base name.
                const QString& name = std::get<QString>(want);
                QString stored = name;
                for (const WorkshopFile& f : plan.files)
                    if (f.given == name)
                        stored = f.storedName;
                const ProfileFile* found = FindFileByName(target.files, stored);
                if (!found) {
                    const auto byBase = [&](const ProfileFile& f) {
                        return BaseName(f.name).compare(name, Qt::CaseInsensitive) == 0;
                    };
                    const auto it = std::find_if(target.files.begin(), target.files.end(), byBase);
                    found = it == target.files.end() ? nullptr : &*it;
                }
                if (!found) {
                    *error = Texts::WorkshopPlanFileMissing(k + 1, name);
                    return std::nullopt;
                }
                *indexes[k] = found->number - 1;
            }
        }
        // The same rule as every constants save: a plan names an annual plan.
        PanelFiles files;
        for (const ProfileFile& f : target.files)
            files.append(
                FileInfo{std::uint8_t(f.number - 1), std::uint16_t(f.type), std::uint16_t(f.size), f.name});
        for (int k = 0; k < 2; ++k) {
            if (!*plans[k])
                continue;
            if (const PlanProblem problem = CheckPlan(k + 1, *indexes[k], files)) {
                *error = problem.text;
                return std::nullopt;
            }
        }
    }
    target.constants = t.constants;
    t.constantsNeeded = plan.constants && !SameConstants(t.constants, now.constants);
    t.panel = target;
    return t;
}
