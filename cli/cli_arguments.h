// The command line of ostrand-cli: global options, the command and its operands, checked for form only
// (what the panel holds is checked once it has been read).
#pragma once

#include "cli/panels_arguments.h"
#include "cli/service_arguments.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// A command line the program cannot run; the text is one line for stderr.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

enum class CliCommand {
    Ports,
    Info,
    Flash,
    Upload,
    Remove,
    Erase,
    ConstantsSet,
    Backup,
    Diff,
    Restore,
    Verify,
    Run,
    Panels
};

struct CliArguments {
    QStringList ports; // in the order given, no name twice
    bool json = false;
    bool quiet = false;
    bool verbose = false;
    bool yes = false;
    bool watch = false;    // ports --watch: follow the ports until interrupted
    bool keepPlans = true; // remove, upload, erase: plans follow their files by name (--no-keep-plans: no)
    QString plansOption;   // --keep-plans or --no-keep-plans as given, for the check of where it belongs
    bool force = false;    // write what is most likely a mistake: see the commands that take it
    bool help = false;
    bool version = false;
    CliCommand command = CliCommand::Info;
    QStringList operands; // the command's own arguments
    ServiceOptions service;
    PanelsOptions panels;
};

// Throws UsageError. --help and --version need no command.
CliArguments ParseCliArguments(const QStringList& args);
// Whether the results are to be JSON, asked of a command line that may not parse: its errors are JSON too.
bool AsksForJson(const QStringList& args);

// The file numbers of `remove` (1..255), each once, highest first.
QList<int> ParseFileNumbers(const QStringList& operands);

QString CliUsage();
