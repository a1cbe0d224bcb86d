// Running one command on every port at once, one link engine each, and reporting the results.
#pragma once

#include "cli/arguments/cli_arguments.h"
#include "cli/commands/panel_command.h"

#include <QStringList>

struct RunOptions {
    bool json = false;
    bool quiet = false;
    bool verbose = false;
    ServiceOptions service;
};

// Runs until every port has ended and prints the results; the exit code is the highest of the ports'.
int RunOnPorts(const QStringList& ports, const PanelCommand& command, const RunOptions& options);
