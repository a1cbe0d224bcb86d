// One port's run: a link engine of its own, a first refresh, then the command's jobs one after another,
// each asked of the engine when the one before it has ended well, on a port held from the first to the last
// and for the panel the first refresh read.
#pragma once

#include "cli/commands/held_panel.h"
#include "cli/commands/panel_command.h"
#include "cli/commands/service_tools.h"
#include "engine/engine_thread.h"

#include <QObject>

#include <memory>

class RegisterFeed;

class PortRun final : public QObject {
    Q_OBJECT
public:
    // A modem that has not polled this long after the start is said to be awaited.
    static constexpr int ModemAwaitedMs = 2000;

    // Made on the thread that runs the event loop; the engine's reports arrive there. With `watchModem`
    // it tells when the modem has not polled ModemAwaitedMs after the start.
    PortRun(QString port, const PanelCommand& command, bool watchModem = false,
            PortServiceSetup service = {});
    ~PortRun() override;

    // The engine's reports, for the progress bar and the log; null once the run has ended.
    EngineReports* reports() const { return engine_ ? engine_->reports() : nullptr; }

    void Start();
    // SIGINT or SIGTERM: the running job is interrupted (its port closed, which restores the line's
    // settings), no other one starts, and the run ends saying what the panel may hold.
    void Stop(int signal);
    bool ended() const { return ended_; }
    const PortResult& result() const { return result_; }
    // What this run puts into the panel register; null once the run has ended.
    RegisterFeed* registerFeed() const { return engine_ ? register_ : nullptr; }

signals:
    void finished();
    void modemAwaited();

private:
    void OnJobEnded(const JobResult& result);
    void OnPanelRefreshed();
    void StartNextJob();
    void Submit(JobRequest request);
    void Finish(Outcome outcome, const QString& error);
    // The job that would have run next had the run not been stopped.
    JobKind NextKind() const;
    void CheckModemPolled();

    const PanelCommand& command_;
    std::unique_ptr<EngineThread> engine_;
    HeldPanel held_;
    PortResult result_;
    PanelSnapshot panel_; // as the reports of the latest refresh left it
    std::vector<JobRequest> jobs_;
    std::size_t next_ = 0;
    bool ended_ = false;
    bool jobInFlight_ = false; // asked of the engine, its end not yet reported
    bool watchModem_ = false;
    bool backups_ = false;
    RegisterFeed* register_ = nullptr; // owned by the engine's reports
};
