// The service tools that run on a panel like the other commands: backup, diff, restore and verify.
#pragma once

#include "cli/panel_command.h"

#include <memory>

// The command with its operand read and checked (a profile, an image); throws UsageError for one that
// cannot be used, RefusedFile for an image no panel could take.
std::unique_ptr<PanelCommand> MakeServiceCommand(const CliArguments& args);
