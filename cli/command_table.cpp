// The rows of the command and option tables, and the few checks of a command's own form that no column
// says.
#include "cli/command_table.h"

#include "cli/arguments/panels_arguments.h"
#include "cli/commands/panel_commands.h"
#include "cli/commands/panels_command.h"
#include "cli/commands/port_probe.h"
#include "cli/commands/service_commands.h"
#include "cli/workshop/run.h"
#include "port/port_names.h"
#include "texts/cli_texts.h"

namespace {

using O = CliOption;

// What every command that works on a panel takes: the ports, the confirmation, and the service tools' trace
// and backups.
constexpr CliOptions OnPanel = O::Port | O::Yes | O::NoBackup | O::Trace;
// Kept apart from OnPanel because only upload, remove and erase take these: flash --keep-plans is
// refused even though it asks for the default. The two are separate flags that write one field, so
// the later on the line wins: --no-keep-plans --keep-plans leaves keepPlans true.
constexpr CliOptions MovesFiles = O::KeepPlans | O::NoKeepPlans;

// Runs once for each --port on the line. Each new name is compared with all those before it, so
// the names in a.ports are pairwise different devices as far as SamePortDevice can tell.
void AddPort(CliArguments& a, const QString& name) {
    // Looks for the exact spelling first, so a repeated name gets its own line instead of the one
    // about two names for one device.
    if (a.ports.contains(name))
        throw UsageError(Texts::CliPortTwice(name));
    // Two names of one device would run two jobs on one panel at once.
    for (const QString& earlier : std::as_const(a.ports))
        if (SamePortDevice(earlier, name))
            throw UsageError(Texts::CliPortsOneDevice(earlier, name));
    // Reached only when both checks pass; appending keeps the ports in the order given.
    a.ports << name;
}

// `empty` tells the two failures apart: false when the line ends right after --port, true for
// --port= or an empty word after it. Only the first line names the option as it was spelled, "-p"
// or "--port".
QString NoPortName(const QString& spelled, bool empty) {
    return empty ? Texts::CliPortNameEmpty() : Texts::CliPortNameMissing(spelled);
}

// Serves the other options with a value, --since included, and says the same whether the value is
// missing or empty.
QString NoFileName(const QString& spelled, bool) {
    return Texts::OptionNeedsValue(spelled);
}

// A refusal that names no option: the one line says it.
template <QString (*Text)()> QString Only(const QString&) {
    // Text is a template argument, not a captured value, so each instantiation is a plain function
    // that fits the tables' function pointer columns; a lambda capturing the text would not
    // convert.
    return Text();
}

// The order counts: RefuseForeignOptions reports the first row that does not belong, so info
// --output f --watch is refused for --watch. A row without a refusal is accepted by every command.
// A row with takesValue must set noValue, and each row must set apply, since the parser calls both
// without a null check.
const OptionRow Options[] = {
    {.option = O::Json,
     .name = QLatin1String("--json"),
     .apply = [](CliArguments& a, const QString&) { a.json = true; }},
    {.option = O::Quiet,
     .name = QLatin1String("--quiet"),
     .shortName = QLatin1String("-q"),
     .apply = [](CliArguments& a, const QString&) { a.quiet = true; }},
    {.option = O::Verbose,
     .name = QLatin1String("--verbose"),
     .shortName = QLatin1String("-v"),
     .apply = [](CliArguments& a, const QString&) { a.verbose = true; }},
    {.option = O::Help,
     .name = QLatin1String("--help"),
     .shortName = QLatin1String("-h"),
     .apply = [](CliArguments& a, const QString&) { a.help = true; }},
    {.option = O::Version,
     .name = QLatin1String("--version"),
     .apply = [](CliArguments& a, const QString&) { a.version = true; }},
    {.option = O::Port,
     .name = QLatin1String("--port"),
     .shortName = QLatin1String("-p"),
     .takesValue = true,
     .apply = AddPort,
     .noValue = NoPortName,
     .refusal = Only<Texts::PanelsTakesNoPort>},
    {.option = O::Yes,
     .name = QLatin1String("--yes"),
     .shortName = QLatin1String("-y"),
     .apply = [](CliArguments& a, const QString&) { a.yes = true; },
     .refusal = Only<Texts::PanelsTakesNoPort>},
    {.option = O::Watch,
     .name = QLatin1String("--watch"),
     .apply = [](CliArguments& a, const QString&) { a.watch = true; },
     .refusal = Only<Texts::WatchOnlyWithPorts>},
    // Plans follow their files unless told otherwise; --keep-plans stays for the scripts that say so.
    {.option = O::KeepPlans,
     .name = QLatin1String("--keep-plans"),
     .apply = [](CliArguments& a, const QString&) { a.keepPlans = true; },
     .refusal = Texts::CliKeepPlansOnly},
    {.option = O::NoKeepPlans,
     .name = QLatin1String("--no-keep-plans"),
     .apply = [](CliArguments& a, const QString&) { a.keepPlans = false; },
     .refusal = Texts::CliKeepPlansOnly},
    {.option = O::Force,
     .name = QLatin1String("--force"),
     .apply = [](CliArguments& a, const QString&) { a.force = true; },
     .refusal = Only<Texts::CliForceOnly>},
    {.option = O::Output,
     .name = QLatin1String("--output"),
     .shortName = QLatin1String("-o"),
     .takesValue = true,
     .apply = [](CliArguments& a, const QString& file) { a.service.output = file; },
     .noValue = NoFileName,
     .refusal = Only<Texts::OutputOnlyWithBackup>},
    {.option = O::DryRun,
     .name = QLatin1String("--dry-run"),
     .apply = [](CliArguments& a, const QString&) { a.service.dryRun = true; },
     .refusal = Only<Texts::DryRunOnlyWithRun>},
    {.option = O::SkipDone,
     .name = QLatin1String("--skip-done"),
     .apply = [](CliArguments& a, const QString&) { a.service.skipDone = true; },
     .refusal = Only<Texts::SkipDoneOnlyWithRun>},
    {.option = O::WithFiles,
     .name = QLatin1String("--with-files"),
     .apply = [](CliArguments& a, const QString&) { a.service.withFiles = true; },
     .refusal = Only<Texts::RestoreWithFilesOnly>},
    {.option = O::NoBackup,
     .name = QLatin1String("--no-backup"),
     .apply = [](CliArguments& a, const QString&) { a.service.noBackup = true; },
     .refusal = Only<Texts::PortsTakesNoServiceOption>},
    {.option = O::Trace,
     .name = QLatin1String("--trace"),
     .takesValue = true,
     .apply = [](CliArguments& a, const QString& file) { a.service.trace = file; },
     .noValue = NoFileName,
     .refusal = Only<Texts::PortsTakesNoServiceOption>},
    {.option = O::Csv,
     .name = QLatin1String("--csv"),
     .apply = [](CliArguments& a, const QString&) { a.panels.csv = true; },
     .refusal = Texts::PanelsOptionOnly},
    {.option = O::Html,
     .name = QLatin1String("--html"),
     .takesValue = true,
     .apply = [](CliArguments& a, const QString& file) { a.panels.html = file; },
     .noValue = NoFileName,
     .refusal = Texts::PanelsOptionOnly},
    {.option = O::Since,
     .name = QLatin1String("--since"),
     .takesValue = true,
     .apply = [](CliArguments& a, const QString& text) { a.panels.since = PanelsSince(text); },
     .noValue = NoFileName,
     .refusal = Texts::PanelsOptionOnly},
};

// WatchPorts is given no port list, so a port named beside --watch would be ignored without a
// word; the pair is refused instead.
void NoWatchedPort(CliArguments& a) {
    if (a.watch && !a.ports.isEmpty())
        throw UsageError(Texts::WatchTakesNoPort());
}

// The parsed list is dropped and the operands stay text, which MakeRemoveCommand parses again.
// Failing here puts the error inside ParseCliArguments, where main adds the pointer to the help:
// remove 0 ends so, while remove 3 7 3 passes and later becomes 7, 3.
void FileNumbers(CliArguments& a) {
    ParseFileNumbers(a.operands); // only to refuse a bad number before any port is opened
}

// There is no prompt: without --yes the command ends while the line is still being parsed.
void EraseConfirmed(CliArguments& a) {
    if (!a.yes)
        throw UsageError(Texts::CliEraseNeedsYes());
}

// The row sets no minimum and no maximum of operands, so this check does the counting. With
// constants set K=V the operands go from "set", "K=V" to just "K=V".
void ConstantsSet(CliArguments& a) {
    // The empty test must come first, as first() may not be called on an empty list.
    if (a.operands.isEmpty() || a.operands.first() != QLatin1String("set"))
        throw UsageError(Texts::CliConstantsSetExpected());
    // MakeConstantsSetCommand takes all remaining operands as assignments, so "set" has to be gone
    // by then.
    a.operands.removeFirst();
    if (a.operands.isEmpty())
        throw UsageError(Texts::CliNoAssignments());
}

// An empty output means --output was not given, because the parser refuses an empty value. Several
// ports would otherwise share one file name.
void OneOutputFile(CliArguments& a) {
    if (!a.service.output.isEmpty() && a.ports.size() > 1)
        throw UsageError(Texts::OutputWithSeveralPorts());
}

// Checked during parsing, so a missing --yes is reported before MakeRestoreCommand is called.
void RestoreConfirmed(CliArguments& a) {
    if (!a.yes)
        throw UsageError(Texts::RestoreNeedsYes());
}

// The row does not set needsPort, so `ports` holds just the names given and may be empty. The
// return value becomes the exit code.
int Ports(const CliArguments& a, const QStringList& ports) {
    return a.watch ? WatchPorts(a.json, a.quiet) : ProbePorts(ports, a.json);
}

// Fits RunPanels to the program column. The port list is dropped because it is empty here: the row
// does not take --port.
int Panels(const CliArguments& a, const QStringList&) {
    return RunPanels(a);
}

// Each row sets either onPanel or program; main calls program whenever onPanel yields no command,
// so a row with neither would call a null pointer. A row with minOperands above 0 needs
// fewOperands too. Unset limits mean no operands: info x is refused. The check runs before foreign
// options are refused, so erase --watch without --yes complains about --yes.
const CommandRow Commands[] = {
    {.name = QLatin1String("ports"),
     .takes = O::Port | O::Yes | O::Watch,
     .check = NoWatchedPort,
     .program = Ports},
    {.name = QLatin1String("info"), .takes = OnPanel, .needsPort = true, .onPanel = MakeInfoCommand},
    {.name = QLatin1String("flash"),
     .minOperands = 1,
     .maxOperands = 1,
     .fewOperands = Only<Texts::CliNoImage>,
     .takes = OnPanel | O::Force,
     .needsPort = true,
     .onPanel = MakeFlashCommand},
    {.name = QLatin1String("upload"),
     .minOperands = 1,
     .maxOperands = -1,
     .fewOperands = Texts::CliNoOperands,
     .takes = OnPanel | MovesFiles | O::Force,
     .needsPort = true,
     .onPanel = MakeUploadCommand},
    {.name = QLatin1String("remove"),
     .minOperands = 1,
     .maxOperands = -1,
     .fewOperands = Texts::CliNoOperands,
     .takes = OnPanel | MovesFiles,
     .check = FileNumbers,
     .needsPort = true,
     .onPanel = MakeRemoveCommand},
    {.name = QLatin1String("erase"),
     .takes = OnPanel | MovesFiles,
     .check = EraseConfirmed,
     .needsPort = true,
     .onPanel = MakeEraseCommand},
    {.name = QLatin1String("constants"),
     .maxOperands = -1,
     .takes = OnPanel | O::Force,
     .check = ConstantsSet,
     .needsPort = true,
     .onPanel = MakeConstantsSetCommand},
    {.name = QLatin1String("backup"),
     .takes = OnPanel | O::Output,
     .check = OneOutputFile,
     .needsPort = true,
     .onPanel = MakeBackupCommand},
    {.name = QLatin1String("diff"),
     .minOperands = 1,
     .maxOperands = 1,
     .fewOperands = Texts::ServiceOperandMissing,
     .takes = OnPanel,
     .needsPort = true,
     .onPanel = MakeDiffCommand},
    {.name = QLatin1String("restore"),
     .minOperands = 1,
     .maxOperands = 1,
     .fewOperands = Texts::ServiceOperandMissing,
     .takes = OnPanel | O::WithFiles,
     .check = RestoreConfirmed,
     .needsPort = true,
     .onPanel = MakeRestoreCommand},
    {.name = QLatin1String("verify"),
     .minOperands = 1,
     .maxOperands = 1,
     .fewOperands = Texts::ServiceOperandMissing,
     .takes = OnPanel | O::Force,
     .needsPort = true,
     .onPanel = MakeVerifyCommand},
    {.name = QLatin1String("run"),
     .minOperands = 1,
     .maxOperands = 1,
     .fewOperands = Texts::ServiceOperandMissing,
     .takes = OnPanel | O::Force | O::DryRun | O::SkipDone,
     .needsPort = true,
     .program = RunWorkshop},
    {.name = QLatin1String("panels"),
     .maxOperands = -1,
     .takes = O::Csv | O::Html | O::Since,
     .check = [](CliArguments& a) { CheckPanelsArguments(a); },
     .refusesAll = Texts::PanelsTakesNoPort,
     .program = Panels},
};

} // namespace

// The span views a static array, and it has to: the parser keeps a row's address in
// CliArguments::command, which main follows after parsing.
std::span<const CommandRow> CommandTable() {
    return Commands;
}

// TakeOption likewise returns a pointer to a row, which must outlive the span it was found
// through.
std::span<const OptionRow> OptionTable() {
    return Options;
}
