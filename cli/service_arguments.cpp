// Parsing and checking the service tools' commands and options.
#include "cli/service_arguments.h"

#include "cli/cli_arguments.h"
#include "texts/user_texts.h"

namespace {

// One service tool: the word typed, its command, and the exact number of operands it takes, since
// both fewer and more are refused.
struct ServiceForm {
    const char* name;
    CliCommand command;
    int operands;
};

// Name lookup and form checks both read this table. A tool left out of it is not found by name,
// and CheckServiceArguments passes over its operand count.
const ServiceForm Forms[] = {
    {"backup", CliCommand::Backup, 0}, {"diff", CliCommand::Diff, 1}, {"restore", CliCommand::Restore, 1},
    {"verify", CliCommand::Verify, 1}, {"run", CliCommand::Run, 1},
};

// Null means the command is not a service tool, which CheckServiceArguments uses to skip the
// checks meant for those alone.
const ServiceForm* FormOf(CliCommand command) {
    for (const ServiceForm& f : Forms)
        if (f.command == command)
            return &f;
    return nullptr;
}

// The value of an option given as "--name VALUE" or "--name=VALUE".
bool TakeValue(const QStringList& args, qsizetype& i, const QStringList& names, QString* value) {
    const QString& arg = args[i];
    for (const QString& name : names) {
        // The next argument is the value whatever it looks like: "-o --dry-run" names a file
        // "--dry-run". i is left on the value, not behind it.
        if (arg == name) {
            if (i + 1 >= args.size())
                throw UsageError(Texts::OptionNeedsValue(name));
            *value = args[++i];
        } else if (name.startsWith(QLatin1String("--")) && arg.startsWith(name + QLatin1Char('='))) {
            *value = arg.mid(name.size() + 1);
        } else {
            // "-o=FILE" ends here too, since only names starting with "--" take the '=' form.
            continue;
        }
        // "--trace=" counts as a missing value, so an empty string in ServiceOptions can mean that
        // the option was not given.
        if (value->isEmpty())
            throw UsageError(Texts::OptionNeedsValue(name));
        return true;
    }
    return false;
}

} // namespace

bool ParseServiceOption(const QStringList& args, qsizetype& i, ServiceOptions& options) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--no-backup")) {
        options.noBackup = true;
        return true;
    }
    if (arg == QLatin1String("--dry-run")) {
        options.dryRun = true;
        return true;
    }
    if (arg == QLatin1String("--skip-done")) {
        options.skipDone = true;
        return true;
    }
    if (arg == QLatin1String("--with-files")) {
        options.withFiles = true;
        return true;
    }
    // The || stops at the first option taken, so i moves for one option at most. A repeated option
    // replaces the earlier value.
    return TakeValue(args, i, {QStringLiteral("--trace")}, &options.trace) ||
           TakeValue(args, i, {QStringLiteral("-o"), QStringLiteral("--output")}, &options.output);
}

std::optional<CliCommand> ServiceCommandNamed(const QString& name) {
    for (const ServiceForm& f : Forms)
        if (name == QLatin1String(f.name))
            return f.command;
    return std::nullopt;
}

// Needs the whole command line parsed, as most checks pair an option with the command. The first
// mistake found is the one reported.
void CheckServiceArguments(const CliArguments& a) {
    const ServiceOptions& s = a.service;
    if (const ServiceForm* form = FormOf(a.command)) {
        const QString name = QLatin1String(form->name);
        if (a.operands.size() < form->operands)
            throw UsageError(Texts::ServiceOperandMissing(name));
        // The index is that of the first operand too many: for verify with two operands,
        // operands[1] is named.
        if (a.operands.size() > form->operands)
            throw UsageError(Texts::ServiceOperandExtra(name, a.operands[form->operands]));
        if (a.watch)
            throw UsageError(Texts::WatchOnlyWithPorts());
        if (!a.plansOption.isEmpty())
            throw UsageError(Texts::CliKeepPlansOnly(a.plansOption));
        // verify and run take an image; the others write nothing a slip could make unusual.
        if (a.force && a.command != CliCommand::Verify && a.command != CliCommand::Run)
            throw UsageError(Texts::CliForceOnly());
    }
    if (a.command == CliCommand::Restore && !a.yes)
        throw UsageError(Texts::RestoreNeedsYes());
    if (!s.output.isEmpty() && a.command != CliCommand::Backup)
        throw UsageError(Texts::OutputOnlyWithBackup());
    // Only backup gets this far with an output, and one file name cannot serve several panels.
    if (!s.output.isEmpty() && a.ports.size() > 1)
        throw UsageError(Texts::OutputWithSeveralPorts());
    if (s.dryRun && a.command != CliCommand::Run)
        throw UsageError(Texts::DryRunOnlyWithRun());
    if (s.skipDone && a.command != CliCommand::Run)
        throw UsageError(Texts::SkipDoneOnlyWithRun());
    if (s.withFiles && a.command != CliCommand::Restore)
        throw UsageError(Texts::RestoreWithFilesOnly());
    // The other service options need no mention: the checks above have already refused them for
    // ports.
    if (a.command == CliCommand::Ports && (s.noBackup || !s.trace.isEmpty()))
        throw UsageError(Texts::PortsTakesNoServiceOption());
}
