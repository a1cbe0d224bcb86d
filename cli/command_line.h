// Reading the command line of ostrand-cli against the command table: the options anywhere on the line (up
// to "--"), the command, its operands, and each option only with a command that takes it.
#pragma once

#include "cli/arguments/cli_arguments.h"

#include <QString>
#include <QStringList>

// Throws UsageError. --help and --version need no command.
CliArguments ParseCliArguments(const QStringList& args);
// Whether the results are to be JSON, asked of a command line that may not parse: its errors are JSON too.
bool AsksForJson(const QStringList& args);

QString CliUsage();
