// One pass over the words: an option is looked up in the option table, everything else is the command and
// its operands; the command's row then says what of the line it takes.
#include "cli/command_line.h"

#include "cli/command_table.h"
#include "texts/cli_texts.h"

#include <algorithm>

namespace {

// The row of the option at args[i] with its value (moving i past a value given apart); nullptr for none.
const OptionRow* TakeOption(const QStringList& args, qsizetype& i, QString* value) {
    const QString& arg = args[i];
    for (const OptionRow& row : OptionTable()) {
        const bool joined = row.takesValue && arg.startsWith(QString(row.name) + QLatin1Char('='));
        if (joined) {
            *value = arg.mid(row.name.size() + 1);
        } else if (arg == row.name || (!row.shortName.isEmpty() && arg == row.shortName)) {
            if (row.takesValue) {
                if (i + 1 >= args.size())
                    throw UsageError(row.noValue(arg, false));
                *value = args[++i];
            }
        } else {
            continue;
        }
        if (row.takesValue && value->isEmpty())
            throw UsageError(row.noValue(joined ? QString(row.name) : arg, true));
        return &row;
    }
    return nullptr;
}

const CommandRow& CommandNamed(const QString& name) {
    const std::span<const CommandRow> table = CommandTable();
    const auto row =
        std::find_if(table.begin(), table.end(), [&](const CommandRow& r) { return r.name == name; });
    if (row == table.end())
        throw UsageError(Texts::CliUnknownCommand(name));
    return *row;
}

// Every option on the line that the command does not take is refused, the first in the table's order.
void RefuseForeignOptions(const CommandRow& command, CliOptions given) {
    for (const OptionRow& option : OptionTable()) {
        if (!option.refusal || !given.testFlag(option.option) || command.takes.testFlag(option.option))
            continue;
        throw UsageError(command.refusesAll ? command.refusesAll() : option.refusal(option.name));
    }
}

} // namespace

CliArguments ParseCliArguments(const QStringList& args) {
    CliArguments a;
    QStringList words;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            words << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString value;
        const OptionRow* option = TakeOption(args, i, &value);
        if (!option)
            throw UsageError(Texts::CliUnknownOption(arg));
        option->apply(a, value);
        a.given |= option->option;
    }
    if (a.help || a.version)
        return a;
    if (words.isEmpty())
        throw UsageError(Texts::CliNoCommand());

    const QString name = words.takeFirst();
    const CommandRow& command = CommandNamed(name);
    if (words.size() < command.minOperands)
        throw UsageError(command.fewOperands(name));
    if (command.maxOperands >= 0 && words.size() > command.maxOperands)
        throw UsageError(Texts::CliExtraOperand(name, words[command.maxOperands]));
    a.command = &command;
    a.operands = words;
    if (command.check)
        command.check(a);
    RefuseForeignOptions(command, a.given);
    return a;
}

bool AsksForJson(const QStringList& args) {
    for (const QString& arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("--json"))
            return true;
    }
    return false;
}

QString CliUsage() {
    return Texts::CliUsageHead() + Texts::CliPortsCommand() + Texts::CliPanelCommands() +
           Texts::CliServiceCommands() + Texts::CliPanelsCommands() + Texts::CliOptions() +
           Texts::CliWatchOption() + Texts::CliServiceOptions() + Texts::CliPanelsOptions() +
           Texts::CliHelpOptions() + Texts::CliExitCodes();
}
