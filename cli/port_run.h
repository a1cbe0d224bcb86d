// One port's run: a link engine of its own, a first refresh, then the command's jobs one after another,
// each asked of the engine when the one before it has ended well.
#pragma once

#include "cli/panel_command.h"
#include "cli/service_tools.h"
#include "engine/engine_thread.h"

#include <QObject>

#include <memory>

class PortRun final : public QObject {
    Q_OBJECT
public:
    // Made on the thread that runs the event loop; the engine's reports arrive there.
    PortRun(QString port, const PanelCommand& command, PortServiceSetup service = {});
    ~PortRun() override;

    // The engine's reports, for the progress bar and the log; null once the run has ended.
    EngineReports* reports() const { return engine_ ? engine_->reports() : nullptr; }

    void Start();
    bool ended() const { return ended_; }
    const PortResult& result() const { return result_; }

signals:
    void finished();

private:
    void OnJobEnded(const JobResult& result);
    void OnPanelRefreshed();
    void StartNextJob();
    void Submit(JobSpec spec);
    void Finish(Outcome outcome, const QString& error);

    const PanelCommand& command_;
    std::unique_ptr<EngineThread> engine_;
    PortResult result_;
    PanelSnapshot panel_; // as the reports of the latest refresh left it
    std::vector<JobSpec> jobs_;
    std::size_t next_ = 0;
    bool ended_ = false;
    bool backups_ = false;
};
