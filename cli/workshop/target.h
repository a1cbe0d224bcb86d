// What a unit must end with, from the panel as read and the plan: the files it keeps, removes and uploads,
// the constants it must hold, and the panel it should read back as. A pure function, so that every rule of
// the plan (files by name, type and size, plans following their files, a plan's file by name or number)
// can be checked without a panel.
#pragma once

#include "cli/workshop/plan.h"
#include "engine/job.h"
#include "service/panel_profile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

struct WorkshopTarget {
    // Files a cut-off upload of an earlier attempt left behind `uploadsFrom`, highest first: their headers
    // may promise data that never arrived.
    std::vector<JobRequest> removals;
    std::vector<UploadFile> uploads; // the plan's files the panel does not hold, in the plan's order
    QStringList uploadNames;         // their stored names
    ConstantsValues constants;       // what the panel must hold when done
    bool constantsNeeded = false;    // the plan sets constants and they differ from the panel's
    PanelProfile panel;              // the panel as it should read when done

    bool ChangesPanel() const { return !removals.empty() || !uploads.empty() || constantsNeeded; }
};

// nullopt and the text in `error` when a plan's file (by name or number) is not among the files the panel
// would hold, or is no annual plan. `uploadsFrom`: the store's count when this unit's first upload began
// (files behind it of the plan's names are the unit's own, perhaps half-written); nullopt: none began.
std::optional<WorkshopTarget> PlanTarget(const PanelProfile& now, const WorkshopPlan& plan,
                                         const std::optional<QString>& identifier,
                                         std::optional<int> uploadsFrom, QString* error);
