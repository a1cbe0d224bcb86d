// Whether the register shows a panel done with a workshop plan, for run --skip-done.
//
// A panel is done when, as read now, the plan would change none of its files and constants, and the
// register knows it in the very state read now with the plan's image in it: the last flash of it that
// ended done, or the last verify that matched, was of that image (its size and SHA-256), and the last
// recorded state of every panel of the register that shows this state is this state, so nothing the
// register did not see has changed it since. A panel the register does not know in this state, or whose
// firmware it does not know to be the plan's, is not done and runs (with verify_first a matching image costs
// only its comparison). A plan without firmware needs only the state known and nothing to change.
#pragma once

#include "cli/workshop/plan.h"
#include "register/register_index.h"

#include <QList>
#include <QString>

#include <optional>

// Why the panel counts as done, in the user's words; nullopt when it does not. `changesNeeded`: the plan
// would remove, upload or write something on the panel as read now.
std::optional<QString> DoneWithPlan(const PanelProfile& now, bool changesNeeded, const WorkshopPlan& plan,
                                    const QList<PanelSummary>& known);
