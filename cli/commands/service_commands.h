// The service tools that run on a panel like the other commands: backup, diff, restore and verify.
#pragma once

#include "cli/arguments/cli_arguments.h"
#include "cli/commands/panel_command.h"

#include <memory>

// Each command with its operand read and checked (a profile, an image); they throw UsageError for one that
// cannot be used, RefusedFile for an image no panel could take.
std::unique_ptr<PanelCommand> MakeBackupCommand(const CliArguments& args);
std::unique_ptr<PanelCommand> MakeDiffCommand(const CliArguments& args);
std::unique_ptr<PanelCommand> MakeRestoreCommand(const CliArguments& args);
std::unique_ptr<PanelCommand> MakeVerifyCommand(const CliArguments& args);
