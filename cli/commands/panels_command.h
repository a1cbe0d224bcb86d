// ostrand-cli panels: the register of panels asked from the terminal, as a table, JSON, CSV or a page.
#pragma once

struct CliArguments;

// Reads the register in the data folder (its index brought up to date first) and prints what was asked.
// The exit code: 0, 1 when the register cannot be read or `show` names no panel of it.
int RunPanels(const CliArguments& args);
