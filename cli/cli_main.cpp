// ostrand-cli: the configurator's jobs from the command line, on the same link engine as the window.
#include "cli/cli_arguments.h"
#include "cli/console.h"
#include "cli/outcome.h"
#include "cli/panel_command.h"
#include "cli/port_probe.h"
#include "cli/port_runs.h"
#include "cli/stored_port.h"
#include "cli/workshop_run.h"
#include "link/log_categories.h"

#include <QCoreApplication>

namespace {

int Fail(int code, const QString& text) {
    ErrorStream().Line(QStringLiteral("ostrand-cli: ") + text);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ostrand-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OSTRAND_VERSION));
    PrepareConsole();

    CliArguments args;
    try {
        args = ParseCliArguments(QCoreApplication::arguments().mid(1));
    } catch (const UsageError& e) {
        return Fail(ExitCode::Usage, e.text() + QStringLiteral(" (справка: ostrand-cli --help)"));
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
    if (args.command == CliCommand::Ports)
        return args.watch ? WatchPorts(args.json, args.quiet) : ProbePorts(args.ports, args.json);

    try {
        // Files are read and every operand checked before any port is opened.
        const std::unique_ptr<PanelCommand> command = MakePanelCommand(args);
        QStringList ports = args.ports;
        if (ports.isEmpty()) {
            const QString stored = StoredPortName();
            if (stored.isEmpty())
                return Fail(ExitCode::Usage,
                            QStringLiteral("порт не задан: укажите --port ИМЯ или выберите порт "
                                           "в окне конфигуратора (Настройка → Связь)"));
            ports << stored;
        }
        if (args.command == CliCommand::Run)
            return RunWorkshop(args, ports);
        return RunOnPorts(ports, *command, {args.json, args.quiet, args.verbose, args.service});
    } catch (const UsageError& e) {
        return Fail(ExitCode::Usage, e.text());
    } catch (const RefusedFile& e) {
        return Fail(ExitCode::JobFailed, e.text());
    }
}
