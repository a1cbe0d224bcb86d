// Restoring a panel from a profile: the profile's constants, with each annual plan pointing at the file of
// the same name in the panel as it is now (files move when others are removed or added).
#pragma once

#include "device/constants.h"
#include "service/panel_profile.h"

#include <QString>

#include <optional>

// The constants to write, or nullopt with the reason in the user's words when a plan's file is not in the
// panel. A plan that named no file stays without one; a plan whose number named no stored file in the
// profile keeps that number, as the panel kept it. The first file of the name is taken when several share it.
std::optional<ConstantsValues> RestoredConstants(const PanelProfile& profile, const PanelProfile& panel,
                                                 QString* error);
