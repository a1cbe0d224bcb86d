// The main thread only collects: every port's engine works on its own thread, and its reports (queue
// indicators, log lines, the ends of jobs) arrive here queued.
#include "cli/port_runs.h"

#include "cli/console.h"
#include "cli/port_run.h"
#include "cli/progress_meter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Runs one command on several ports at once and merges the results into one output and one exit
// code. RunOnPorts prepares the service tools, builds a PortRun for each port, connects the
// reports, starts them all and waits in an event loop until each has finished. Only then are
// results printed, in the order the ports were given, whichever ended first. Progress and messages
// go to stderr, so stdout carries results alone.
QJsonObject ResultJson(const PanelCommand& command, const PortResult& r) {
    QJsonObject entry{{QStringLiteral("port"), r.port}, {QStringLiteral("outcome"), OutcomeName(r.outcome)}};
    if (!r.error.isEmpty())
        entry.insert(QStringLiteral("error"), r.error);
    command.AddJson(r, entry);
    AddServiceJson(r.service, entry);
    return entry;
}

} // namespace

int RunOnPorts(const QStringList& ports, const PanelCommand& command, const RunOptions& options) {
    ErrorStream err;
    ProgressMeter meter(static_cast<int>(ports.size()));
    // Without a terminal the carriage returns of the progress line would only clutter a log.
    const bool showProgress = !options.quiet && StderrIsTerminal();
    QElapsedTimer clock;
    clock.start();
    // Called on each queue report; the meter decides from the elapsed time whether a line is due.
    const auto redraw = [&] {
        if (const std::optional<QString> line = meter.Due(clock.elapsed()))
            err.Progress(*line);
    };

    QEventLoop loop;
    // Declared after the meter, the error stream and the loop, which the handlers hold by
    // reference, so the runs are destroyed first.
    std::vector<std::unique_ptr<PortRun>> runs;
    int finished = 0;
    // Done before any run exists: a trace file that cannot be made throws while no port has been
    // opened.
    std::vector<PortServiceSetup> setups = PrepareServiceTools(ports, options.service);
    for (int i = 0; i < ports.size(); ++i) {
        auto run = std::make_unique<PortRun>(ports[i], command, std::move(setups[std::size_t(i)]));
        EngineReports* e = run->reports();
        if (showProgress) {
            // The run is the context object, so the handler runs on this thread and not on the
            // engine's. The port's index is captured by value, since the loop variable changes.
            QObject::connect(e, &EngineReports::queueMaximum, run.get(), [&, i](int maximum) {
                meter.SetMaximum(i, maximum);
                redraw();
            });
            QObject::connect(e, &EngineReports::queuePosition, run.get(), [&, i](int position) {
                meter.SetPosition(i, position);
                redraw();
            });
        }
        if (options.verbose) {
            const QString prefix = ports.size() > 1 ? ports[i] + QStringLiteral(": ") : QString();
            QObject::connect(e, &EngineReports::logLine, run.get(),
                             [&err, prefix](const QString& line) { err.Line(prefix + line); });
        }
        QObject::connect(run.get(), &PortRun::finished, &loop, [&] {
            // Compared with the number of runs, which is complete because none is started until
            // all are built.
            if (++finished == static_cast<int>(runs.size()))
                loop.quit();
        });
        runs.push_back(std::move(run));
    }
    // A port that fails to open ends its run within Start, but PortRun queues the finished signal,
    // so it arrives once the loop below is running and quit takes effect.
    for (const auto& run : runs)
        run->Start();
    loop.exec();
    err.ClearProgress();

    int exitCode = ExitCode::Done;
    QJsonArray entries;
    QStringList texts;
    for (const auto& run : runs) {
        const PortResult& r = run->result();
        // The highest code wins: ports ending with 0, 1 and 4 give 4.
        exitCode = std::max(exitCode, ExitCodeOf(r.outcome));
        if (r.outcome != Outcome::Done && !r.error.isEmpty())
            err.Line(QStringLiteral("ostrand-cli: %1: %2").arg(r.port, r.error));
        if (const QString why = ReasonLine(r.service); !why.isEmpty())
            err.Line(QStringLiteral("ostrand-cli: %1: %2").arg(r.port, why));
        if (options.verbose)
            err.Line(LineSummaryLine(r.port, r.service, ports.size() > 1));
        if (options.json)
            entries.append(ResultJson(command, r));
        else if (r.outcome == Outcome::Done || r.outcome == Outcome::Different)
            texts << command.Text(r);
    }
    if (options.json) {
        // One port gives a bare object, several an array, so a script must expect the form that
        // fits its number of ports.
        const QJsonDocument doc =
            entries.size() == 1 ? QJsonDocument(entries.first().toObject()) : QJsonDocument(entries);
        WriteStdout(QString::fromUtf8(doc.toJson()));
    } else if (!texts.isEmpty()) {
        // Tables of several panels get a blank line between them.
        const bool multiline = std::any_of(texts.begin(), texts.end(),
                                           [](const QString& t) { return t.contains(QLatin1Char('\n')); });
        WriteStdout(texts.join(multiline ? QStringLiteral("\n\n") : QStringLiteral("\n")) +
                    QLatin1Char('\n'));
    }
    return exitCode;
}
