// One port's run: a link engine of its own, the modem's first refresh, then the command's jobs one after
// another, each on a freshly opened link and awaited to its end.
#pragma once

#include "cli/panel_command.h"
#include "engine/engine_thread.h"

#include <QObject>

#include <memory>

class PortRun final : public QObject {
    Q_OBJECT
public:
    // Made on the thread that runs the event loop; the engine's reports arrive there.
    PortRun(QString port, const PanelCommand& command);
    ~PortRun() override;

    // The engine's reports, for the progress bar and the log; null once the run has ended.
    EngineReports* reports() const { return engine_ ? engine_->reports() : nullptr; }

    void Start();
    bool ended() const { return ended_; }
    const PortResult& result() const { return result_; }

signals:
    void finished();

private:
    void OnJobEnded(JobEnd end);
    void OnPanelRefreshed();
    void StartNextJob();
    // False when the port cannot be opened.
    bool OpenAndQueue(const Job& job);
    void Finish(Outcome outcome, const QString& error);

    const PanelCommand& command_;
    std::unique_ptr<EngineThread> engine_;
    PortResult result_;
    PanelSnapshot panel_; // as the reports of the latest refresh left it
    std::vector<Job> jobs_;
    std::size_t next_ = 0;
    QString lastStatus_;
    bool ended_ = false;
};
