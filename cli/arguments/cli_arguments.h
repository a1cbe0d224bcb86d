// The command line of ostrand-cli as read: the command, its operands and its options, checked for form only
// (what the panel holds is checked once it has been read). How it is read: cli/command_line.h.
#pragma once

#include "cli/usage_error.h"

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QStringList>

struct CommandRow;

// Every option of the line. The command table says which commands take which; the first five every command
// takes.
enum class CliOption : unsigned {
    Json = 1u << 0,
    Quiet = 1u << 1,
    Verbose = 1u << 2,
    Help = 1u << 3,
    Version = 1u << 4,
    Port = 1u << 5,
    Yes = 1u << 6,
    Watch = 1u << 7,
    KeepPlans = 1u << 8,
    NoKeepPlans = 1u << 9,
    Force = 1u << 10,
    Output = 1u << 11,
    DryRun = 1u << 12,
    SkipDone = 1u << 13,
    WithFiles = 1u << 14,
    NoBackup = 1u << 15,
    Trace = 1u << 16,
    Csv = 1u << 17,
    Html = 1u << 18,
    Since = 1u << 19,
};
Q_DECLARE_FLAGS(CliOptions, CliOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(CliOptions)

// What the service tools take.
struct ServiceOptions {
    bool noBackup = false;  // no automatic backup before firmware writes, erasing and constants saves
    QString trace;          // --trace FILE: every frame of the line, a file per port
    QString output;         // backup -o FILE
    bool dryRun = false;    // run --dry-run: read and tell, write nothing
    bool skipDone = false;  // run --skip-done: leave out the panels the register shows done with the plan
    bool withFiles = false; // restore --with-files: the missing files whose contents the register keeps too
};

// What `panels` takes: the register's forms and its time filter.
struct PanelsOptions {
    bool csv = false;
    QString html;    // --html FILE
    QDateTime since; // --since DATE, UTC; invalid: all
};

struct CliArguments {
    QStringList ports; // in the order given, no name twice
    bool json = false;
    bool quiet = false;
    bool verbose = false;
    bool yes = false;
    bool watch = false;    // ports --watch: follow the ports until interrupted
    bool keepPlans = true; // remove, upload, erase: plans follow their files by name (--no-keep-plans: no)
    bool force = false;    // write what is most likely a mistake: see the commands that take it
    bool help = false;
    bool version = false;
    CliOptions given;                    // every option on the line, for the check of where it belongs
    const CommandRow* command = nullptr; // its row in the command table; none with --help or --version
    QStringList operands;                // the command's own arguments
    ServiceOptions service;
    PanelsOptions panels;
};
