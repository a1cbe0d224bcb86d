// The service tools' part of the command line: their commands (backup, diff, restore, verify, run) and
// options (--no-backup, --trace, -o, --dry-run, --with-files), checked for form before any port is opened.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum class CliCommand;
struct CliArguments;

struct ServiceOptions {
    bool noBackup = false;  // no automatic backup before firmware writes, erasing and constants saves
    QString trace;          // --trace FILE: every frame of the line, a file per port
    QString output;         // backup -o FILE
    bool dryRun = false;    // run --dry-run: read and tell, write nothing
    bool skipDone = false;  // run --skip-done: leave out the panels the register shows done with the plan
    bool withFiles = false; // restore --with-files: the missing files whose contents the register keeps too
};

// Takes the option at args[i] (and its value, moving i past it) when it is one of the service tools';
// false for any other. Throws UsageError for a missing value.
bool ParseServiceOption(const QStringList& args, qsizetype& i, ServiceOptions& options);

// The command of that name when it is a service tool.
std::optional<CliCommand> ServiceCommandNamed(const QString& name);

// The operands and options of a parsed command line, as far as the service tools are concerned: their
// commands' operand counts, restore's --yes, and options given to a command they do not apply to. Throws
// UsageError.
void CheckServiceArguments(const CliArguments& args);
