// The commands that read or change a panel, each made from its command line: its operands checked and its
// files read before any port is opened. Throw UsageError for an operand that cannot be used, and RefusedFile
// for a file no panel could take.
#pragma once

#include "cli/arguments/cli_arguments.h"
#include "cli/commands/panel_command.h"

#include <QList>
#include <QStringList>

#include <memory>

std::unique_ptr<PanelCommand> MakeInfoCommand(const CliArguments& args);
std::unique_ptr<PanelCommand> MakeFlashCommand(const CliArguments& args);
std::unique_ptr<PanelCommand> MakeUploadCommand(const CliArguments& args);
std::unique_ptr<PanelCommand> MakeRemoveCommand(const CliArguments& args);
std::unique_ptr<PanelCommand> MakeEraseCommand(const CliArguments& args);
std::unique_ptr<PanelCommand> MakeConstantsSetCommand(const CliArguments& args);

// The file numbers of `remove` (1..255), each once, highest first.
QList<int> ParseFileNumbers(const QStringList& operands);
