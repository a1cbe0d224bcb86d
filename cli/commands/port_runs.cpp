// The main thread only collects: every port's engine works on its own thread, and its reports (queue
// indicators, log lines, the ends of jobs) arrive here queued.
#include "cli/commands/port_runs.h"

#include "cli/commands/port_run.h"
#include "cli/commands/progress_meter.h"
#include "cli/console.h"
#include "cli/stop_signals.h"
#include "register/register_feed.h"
#include "texts/cli_texts.h"
#include "texts/link_texts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace {

QJsonObject ResultJson(const PanelCommand& command, const PortResult& r) {
    QJsonObject entry{{QStringLiteral("port"), r.port}, {QStringLiteral("outcome"), OutcomeName(r.outcome)}};
    if (!r.error.isEmpty())
        entry.insert(QStringLiteral("error"), r.error);
    command.AddJson(r, entry);
    AddServiceJson(r.service, entry);
    return entry;
}

// What the jobs did to the annual plans, as the engine logged it: the plans pointed back at their files,
// in one line, or, where the plans were left as the panel holds them, which file each now names.
void TellPlanMoves(ErrorStream& err, const PortResult& r) {
    const QString prefix = QStringLiteral("ostrand-cli: %1: ").arg(r.port);
    QStringList repointed;
    QList<int> told;
    for (const PlanMove& m : r.planMoves) {
        if (!m.repointed) {
            err.Line(prefix + Texts::PlanMoved(m.plan, m.was, m.nowIndex, m.now));
            continue;
        }
        // Several jobs may each point the same plan back; where it points now is said once.
        if (told.contains(m.plan))
            continue;
        told << m.plan;
        int index = -1;
        for (const StoredFile& f : r.after.files())
            if (index < 0 && m.was && f.readable && f.info.Name == *m.was)
                index = f.info.Index;
        repointed << Texts::PlanRepointed(m.plan, m.was, index);
    }
    if (!repointed.isEmpty())
        err.Line(prefix + repointed.join(QLatin1Char(' ')));
}

} // namespace

int RunOnPorts(const QStringList& ports, const PanelCommand& command, const RunOptions& options) {
    ErrorStream err;
    ProgressMeter meter(static_cast<int>(ports.size()));
    const bool showProgress = !options.quiet && StderrIsTerminal();
    QElapsedTimer clock;
    clock.start();
    const auto redraw = [&] {
        if (const std::optional<QString> line = meter.Due(clock.elapsed()))
            err.Progress(*line);
    };

    QEventLoop loop;
    std::vector<std::unique_ptr<PortRun>> runs;
    int finished = 0;
    std::vector<PortServiceSetup> setups = PrepareServiceTools(ports, options.service);
    for (int i = 0; i < ports.size(); ++i) {
        auto run =
            std::make_unique<PortRun>(ports[i], command, showProgress, std::move(setups[std::size_t(i)]));
        EngineReports* e = run->reports();
        if (showProgress) {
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
        QObject::connect(run->registerFeed(), &RegisterFeed::notWritten, run.get(),
                         [&err](const QString& line) { err.Line(QStringLiteral("ostrand-cli: ") + line); });
        // A modem that does not poll leaves the terminal blank until the watchdog gives up: say so.
        QObject::connect(run.get(), &PortRun::modemAwaited, run.get(),
                         [&err, port = ports[i]] { err.Line(Texts::CliWaitingForModem(port)); });
        QObject::connect(run.get(), &PortRun::finished, &loop, [&] {
            if (++finished == static_cast<int>(runs.size()))
                loop.quit();
        });
        runs.push_back(std::move(run));
    }
    // Ctrl+C or SIGTERM ends every run at its next safe point, with its port closed.
    StopSignals stop;
    int stopSignal = 0;
    QObject::connect(&stop, &StopSignals::stopRequested, &loop, [&](int signal) {
        if (stopSignal == 0)
            stopSignal = signal;
        for (const auto& run : runs)
            run->Stop(signal);
    });
    // Drawn at its own pace too, so a line that no report moves says so (ProgressMeter::StallMs).
    QTimer redrawTimer;
    if (showProgress) {
        QObject::connect(&redrawTimer, &QTimer::timeout, &loop, redraw);
        redrawTimer.start(int(ProgressMeter::RedrawMs));
    }
    for (const auto& run : runs)
        run->Start();
    loop.exec();
    redrawTimer.stop();
    err.ClearProgress();

    int exitCode = ExitCode::Done;
    QJsonArray entries;
    QStringList texts;
    for (const auto& run : runs) {
        const PortResult& r = run->result();
        exitCode = std::max(exitCode, ExitCodeOf(r.outcome));
        TellPlanMoves(err, r);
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
    // As shells expect of a program stopped by a signal.
    return stopSignal != 0 ? 128 + stopSignal : exitCode;
}
