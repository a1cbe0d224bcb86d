// The command table of ostrand-cli: every command once, with its name, its operands, the options it takes,
// whether it needs a port and what it runs; and every option once, with its spellings and the line that
// refuses it where its command does not take it. The command line is read against these tables
// (cli/command_line.h) and main runs what the command's row names. A new command is a row here.
#pragma once

#include "cli/arguments/cli_arguments.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>

class PanelCommand;

struct CommandRow {
    QLatin1String name{};
    int minOperands = 0;
    int maxOperands = 0; // -1: any number
    // The line for fewer operands than minOperands, given the command's name.
    QString (*fewOperands)(const QString& name) = nullptr;
    // Besides --json, --quiet, --verbose, --help and --version, which every command takes.
    CliOptions takes{};
    // The command's own form beyond the count of its operands (what it needs, what goes together); it may
    // take a leading word off the operands. Throws UsageError. nullptr: nothing more.
    void (*check)(CliArguments& args) = nullptr;
    // The line that refuses every option the command does not take, when one line says it for all of them;
    // nullptr: each option's own.
    QString (*refusesAll)() = nullptr;
    // The port named with --port, or the one stored from the window when none is.
    bool needsPort = false;
    // What it runs: either a command that every port runs on its panel, made (its files read, its operands
    // checked) before any port is opened...
    std::unique_ptr<PanelCommand> (*onPanel)(const CliArguments& args) = nullptr;
    // ...or a program of its own on the ports given (with needsPort, at least the stored one).
    int (*program)(const CliArguments& args, const QStringList& ports) = nullptr;
};

struct OptionRow {
    CliOption option = CliOption::Json;
    QLatin1String name{};      // "--port"; it takes "--port=VALUE" too
    QLatin1String shortName{}; // "-p", or empty
    bool takesValue = false;
    // Sets what the option says; `value` is empty for a switch. Throws UsageError for a value that cannot
    // be used.
    void (*apply)(CliArguments& args, const QString& value) = nullptr;
    // The line for a value missing (or given empty), given the option as it was spelled.
    QString (*noValue)(const QString& spelled, bool empty) = nullptr;
    // The line for a command that does not take it, given its name; nullptr: every command takes it.
    QString (*refusal)(const QString& name) = nullptr;
};

std::span<const CommandRow> CommandTable();
std::span<const OptionRow> OptionTable();
