// The plans of a profile found again by name among the panel's files.
#include "service/profile_restore.h"

#include "texts/user_texts.h"

// Starts from a copy of the profile's constants and looks up both annual plans again by file name
// in the panel's current list. File numbers count from 1 but the constants hold indexes from 0, so
// a match numbered 3 is stored as 2.
std::optional<ConstantsValues> RestoredConstants(const PanelProfile& profile, const PanelProfile& panel,
                                                 QString* error) {
    ConstantsValues values = profile.constants;
    int* plans[2] = {&values.Plan1, &values.Plan2};
    for (int k = 0; k < 2; ++k) {
        const ProfilePlan plan = profile.Plan(k + 1);
        if (!plan.number) {
            *plans[k] = NoPlan;
            continue;
        }
        if (!plan.name)
            continue;
        const ProfileFile* file = FindFileByName(panel.files, *plan.name);
        if (!file) {
            *error = Texts::RestorePlanFileMissing(k + 1, *plan.name);
            return std::nullopt;
        }
        *plans[k] = file->number - 1;
    }
    return values;
}
