// The KEY=VALUE assignments of `constants set`: parsed and range-checked before any port is opened, then
// applied to the constants just read from each panel.
#pragma once

#include "device/constants.h"
#include "device/constants_rules.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

struct ConstantsChange {
    std::optional<QString> identifier;
    std::optional<int> correction;
    std::optional<int> tzOffset;
    std::optional<int> daylight;
    // A file number as the window's table shows it (1-based), or none (nullopt inside).
    std::optional<std::optional<int>> plan1;
    std::optional<std::optional<int>> plan2;
};

// Throws UsageError for an unknown or repeated key, a value that is not a number, one out of range, or
// (unless `force`) a time-zone offset no zone of the world has. A value the constants' rules refuse is
// said in the window's own line.
ConstantsChange ParseConstantsChange(const QStringList& assignments, bool force = false);

// The values to write: `read` with the given keys replaced. Throws UsageError for a plan that names no
// file of the panel's, or (unless `force`) a file that is no annual plan; a plan given as the panel holds
// it is not looked at, as in the window.
ConstantsValues ApplyConstantsChange(const ConstantsChange& change, const ConstantsValues& read,
                                     const PanelFiles& files, bool force);

// The keys given, as the JSON of `info` names and shows them.
QJsonObject ChangedJson(const ConstantsChange& change);
