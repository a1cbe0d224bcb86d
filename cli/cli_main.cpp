// ostrand-cli: the configurator's jobs from the command line, on the same link engine as the window.
#include "cli/arguments/stored_port.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/commands/panel_command.h"
#include "cli/commands/port_runs.h"
#include "cli/console.h"
#include "cli/outcome.h"
#include "link/log_categories.h"
#include "texts/cli_texts.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One line on stderr and, when JSON was asked for, a document that scripts can read the failure from.
int Fail(int code, Outcome outcome, const QString& text, bool json) {
    ErrorStream().Line(QStringLiteral("ostrand-cli: ") + text);
    if (json)
        WriteStdout(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("outcome"), OutcomeName(outcome)},
                                                        {QStringLiteral("error"), text}})
                                  .toJson()));
    return code;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ostrand-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OSTRAND_VERSION));
    PrepareConsole();

    const QStringList words = QCoreApplication::arguments().mid(1);
    CliArguments args;
    try {
        args = ParseCliArguments(words);
    } catch (const UsageError& e) {
        return Fail(ExitCode::Usage, Outcome::UsageError, Texts::CliSeeHelp(e.text()), AsksForJson(words));
    }
    if (args.help) {
        WriteStdout(CliUsage());
        return ExitCode::Done;
    }
    if (args.verbose)
        EnableDiagnostics();
    if (args.version) {
        WriteStdout(QStringLiteral("ostrand-cli %1\n").arg(QCoreApplication::applicationVersion()));
        return ExitCode::Done;
    }

    const CommandRow& row = *args.command;
    try {
        // Files are read and every operand checked before any port is opened.
        const std::unique_ptr<PanelCommand> command = row.onPanel ? row.onPanel(args) : nullptr;
        const QStringList ports = row.needsPort ? PortsOrStored(args.ports) : args.ports;
        if (!command)
            return row.program(args, ports);
        return RunOnPorts(ports, *command, {args.json, args.quiet, args.verbose, args.service});
    } catch (const UsageError& e) {
        return Fail(ExitCode::Usage, Outcome::UsageError, e.text(), args.json);
    } catch (const RefusedFile& e) {
        return Fail(ExitCode::JobFailed, Outcome::Refused, e.text(), args.json);
    }
}
