// Parsing of the global options (anywhere on the line, up to "--"), the command and its operand count.
#include "cli/cli_arguments.h"

#include "device/constants.h"
#include "port/port_names.h"
#include "texts/user_texts.h"

#include <algorithm>
#include <functional>

namespace {

// Turns the raw argument list into a CliArguments, or throws UsageError at the first thing it
// refuses. ParseCliArguments makes one pass that sets options and collects the other words, then
// takes the first word as the command. The panels, constants and service commands are recognised
// first and return early with their own checks; the rest are looked up in the table of CommandForm
// rows. AsksForJson scans the raw list by itself, so it can answer even when parsing has thrown.
struct CommandForm {
    QString name;
    CliCommand command;
    int minOperands;
    int maxOperands; // -1: any number
};

// Only commands whose operands can be judged by their count stand here: flash takes exactly one,
// upload one or more. A name recognised earlier in ParseCliArguments would never be looked up in
// this table.
const CommandForm Commands[] = {
    {QStringLiteral("ports"), CliCommand::Ports, 0, 0},
    {QStringLiteral("info"), CliCommand::Info, 0, 0},
    {QStringLiteral("flash"), CliCommand::Flash, 1, 1},
    {QStringLiteral("upload"), CliCommand::Upload, 1, -1},
    {QStringLiteral("remove"), CliCommand::Remove, 1, -1},
    {QStringLiteral("erase"), CliCommand::Erase, 0, 0},
};

} // namespace

// The command is chosen only after the whole line has been read, so options may stand on either
// side of it: --yes erase and erase --yes give the same result.
CliArguments ParseCliArguments(const QStringList& args) {
    CliArguments a;
    QStringList words;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A lone dash counts as a word, and so does everything after the double dash: upload --
        // -x.bin yields the operand -x.bin.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            words << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--port") || arg == QLatin1String("-p") ||
                   arg.startsWith(QLatin1String("--port="))) {
            QString name;
            if (arg.startsWith(QLatin1String("--port="))) {
                // The prefix --port= is 7 characters long, so --port=ttyS0 leaves ttyS0.
                name = arg.mid(7);
            } else {
                if (i + 1 >= args.size())
                    throw UsageError(Texts::CliPortNameMissing(arg));
                // Moves the loop's index past the name, which would otherwise be read again as a
                // command or operand.
                name = args[++i];
            }
            if (name.isEmpty())
                throw UsageError(Texts::CliPortNameEmpty());
            // The exact repeat is tested before the device comparison, so the same name given
            // twice gets its own message.
            if (a.ports.contains(name))
                throw UsageError(Texts::CliPortTwice(name));
            // Two names of one device would run two jobs on one panel at once.
            for (const QString& earlier : std::as_const(a.ports))
                if (SamePortDevice(earlier, name))
                    throw UsageError(Texts::CliPortsOneDevice(earlier, name));
            a.ports << name;
        } else if (arg == QLatin1String("--json")) {
            a.json = true;
        } else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q")) {
            a.quiet = true;
        } else if (arg == QLatin1String("--verbose") || arg == QLatin1String("-v")) {
            a.verbose = true;
        } else if (arg == QLatin1String("--yes") || arg == QLatin1String("-y")) {
            a.yes = true;
        } else if (arg == QLatin1String("--watch")) {
            a.watch = true;
        } else if (arg == QLatin1String("--keep-plans") || arg == QLatin1String("--no-keep-plans")) {
            // Plans follow their files unless told otherwise; --keep-plans stays for the scripts that say so.
            a.keepPlans = arg == QLatin1String("--keep-plans");
            // Keeps the spelling used, both to name it in a refusal and to show that either option
            // was given, which keepPlans alone cannot tell. If both are on the line, the last one
            // decides.
            a.plansOption = arg;
        } else if (arg == QLatin1String("--force")) {
            a.force = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            a.help = true;
        } else if (arg == QLatin1String("--version")) {
            a.version = true;
        } else if (ParseServiceOption(args, i, a.service)) {
        } else if (ParsePanelsOption(args, i, a.panels)) {
        } else {
            // The empty branches above end the chain for an option that its helper took, so only
            // one that nobody knows gets here.
            throw UsageError(Texts::CliUnknownOption(arg));
        }
    }
    // Returns before any command is looked for, so the command is not set here and a caller must
    // look at help and version first. A bad option on the same line has already thrown.
    if (a.help || a.version)
        return a;
    if (words.isEmpty())
        throw UsageError(Texts::CliNoCommand());

    const QString name = words.takeFirst();
    if (name == QLatin1String("panels")) {
        a.command = CliCommand::Panels;
        a.operands = words;
        CheckPanelsArguments(a);
        return a;
    }
    // Placed after the return for panels, so that command keeps its options and every other one
    // passes through this refusal.
    RefusePanelsOptions(a.panels);
    if (name == QLatin1String("constants")) {
        if (words.isEmpty() || words.first() != QLatin1String("set"))
            throw UsageError(Texts::CliConstantsSetExpected());
        // Drops the word set, so the operands are the bare assignments. Only their presence is
        // checked here; ParseConstantsChange reads them.
        words.removeFirst();
        if (words.isEmpty())
            throw UsageError(Texts::CliNoAssignments());
        if (a.watch)
            throw UsageError(Texts::WatchOnlyWithPorts());
        if (!a.plansOption.isEmpty())
            throw UsageError(Texts::CliKeepPlansOnly(a.plansOption));
        a.command = CliCommand::ConstantsSet;
        a.operands = words;
        CheckServiceArguments(a);
        return a;
    }
    // These commands return here, so the table's operand counts and the checks of --watch, the
    // plan options and --force further down do not run for them.
    if (const std::optional<CliCommand> service = ServiceCommandNamed(name)) {
        a.command = *service;
        a.operands = words;
        CheckServiceArguments(a);
        return a;
    }
    const auto form = std::find_if(std::begin(Commands), std::end(Commands),
                                   [&](const CommandForm& f) { return f.name == name; });
    if (form == std::end(Commands))
        throw UsageError(Texts::CliUnknownCommand(name));
    if (words.size() < form->minOperands)
        throw UsageError(form->command == CliCommand::Flash ? Texts::CliNoImage()
                                                            : Texts::CliNoOperands(name));
    // The limit is also the index of the first word too many: for flash a.bin b.bin it is 1, which
    // names b.bin. The test for a negative limit must come first, as -1 would otherwise refuse
    // every count.
    if (form->maxOperands >= 0 && words.size() > form->maxOperands)
        throw UsageError(Texts::CliExtraOperand(name, words[form->maxOperands]));
    if (form->command == CliCommand::Erase && !a.yes)
        throw UsageError(Texts::CliEraseNeedsYes());
    a.command = form->command;
    a.operands = words;
    if (a.watch && a.command != CliCommand::Ports)
        throw UsageError(Texts::WatchOnlyWithPorts());
    // The command is known to be ports by now, so only a named port can still clash with --watch.
    if (a.watch && !a.ports.isEmpty())
        throw UsageError(Texts::WatchTakesNoPort());
    // Only the commands that move files can move the plans with them.
    if (!a.plansOption.isEmpty() && a.command != CliCommand::Remove && a.command != CliCommand::Upload &&
        a.command != CliCommand::Erase)
        throw UsageError(Texts::CliKeepPlansOnly(a.plansOption));
    // What can be most likely a mistake: an image not named as one, a file stored already or of no type.
    if (a.force && a.command != CliCommand::Flash && a.command != CliCommand::Upload)
        throw UsageError(Texts::CliForceOnly());
    // The parsed list is dropped and the operands stay text, so whoever carries out the removal
    // must parse them again to get the numbers in their working order.
    if (a.command == CliCommand::Remove)
        ParseFileNumbers(a.operands); // only to refuse a bad number before any port is opened
    CheckServiceArguments(a);
    return a;
}

// Operands 2 5 2 give 5, 2. The repeat has to go, because after file 2 is removed a second 2 would
// hit the file that moved into its place.
QList<int> ParseFileNumbers(const QStringList& operands) {
    QList<int> numbers;
    for (const QString& s : operands) {
        bool ok = false;
        const int n = s.toInt(&ok);
        if (!ok || n < 1 || n > MaxFiles)
            throw UsageError(Texts::CliNotFileNumber(s, MaxFiles));
        if (!numbers.contains(n))
            numbers << n;
    }
    // Highest first: removing a file renumbers only the files behind it.
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    return numbers;
}

// Stops at the double dash as the parser does, since a --json behind it is an operand and not an
// option.
bool AsksForJson(const QStringList& args) {
    for (const QString& arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("--json"))
            return true;
    }
    return false;
}

// The parts appear in the order they are joined here: commands, then options, then exit codes.
QString CliUsage() {
    return Texts::CliUsageHead() + Texts::CliPortsCommand() + Texts::CliPanelCommands() +
           Texts::CliServiceCommands() + Texts::CliPanelsCommands() + Texts::CliOptions() +
           Texts::CliWatchOption() + Texts::CliServiceOptions() + Texts::CliPanelsOptions() +
           Texts::CliHelpOptions() + Texts::CliExitCodes();
}
