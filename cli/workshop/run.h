// ostrand-cli run PLAN: the workshop plan on every port at once, each panel a unit of its own; progress on
// stderr, one JSON line per event and a report per unit with --json, and the units' reports at the end.
#pragma once

#include "cli/arguments/cli_arguments.h"
#include "cli/commands/service_report.h"
#include "service/profile_diff.h"

#include <QStringList>

// Runs until every unit has ended; the exit code is the highest of the units'. Throws UsageError for a
// plan that cannot be used and RefusedFile for a file in it no panel could take, before any port opens.
int RunWorkshop(const CliArguments& args, const QStringList& ports);

// What a comparison of a panel (or its reading) with what was meant asks to change, one line each.
QStringList ChangeLines(const ProfileDiff& diff);
