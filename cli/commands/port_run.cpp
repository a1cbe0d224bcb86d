// The order of one port's run, driven by the engine's reports: the first refresh's end releases the
// command's jobs, each job's end the next one; any other end stops the run, and so does a stop signal.
#include "cli/commands/port_run.h"

#include "engine/backup_writer.h"
#include "engine/job_words.h"
#include "register/register_feed.h"
#include "texts/cli_texts.h"
#include "texts/front_texts.h"
#include "texts/link_texts.h"

#include <QTimer>

#include <csignal>

PortRun::PortRun(QString port, const PanelCommand& command, bool watchModem, PortServiceSetup service)
    : command_(command), engine_(std::make_unique<EngineThread>()), held_(*engine_, port),
      watchModem_(watchModem), backups_(service.backups) {
    result_.port = std::move(port);
    EngineReports* e = engine_->reports();
    connect(e, &EngineReports::fileCountRead, this, [this](int count) { panel_.FileCountRead(count); });
    connect(e, &EngineReports::fileInfoRead, this,
            [this](const FileInfo& info, bool readable) { panel_.FileInfoRead(info, readable); });
    connect(e, &EngineReports::freeSpaceRead, this, [this](int bytes) { panel_.FreeSpaceRead(bytes); });
    connect(e, &EngineReports::constantsRead, this,
            [this](const ConstantsValues& v) { panel_.ConstantsRead(v); });
    connect(e, &EngineReports::jobEnded, this, &PortRun::OnJobEnded);
    register_ = InstallServiceTools(*engine_, result_.port, service, [this](const QString& path) {
        result_.service.backups << path;
        if (engine_)
            emit engine_->reports()->logLine(Texts::BackupWritten(path));
    });
}

PortRun::~PortRun() = default;

void PortRun::Start() {
    // The port is the command's until its end: another program cannot take it between two of its jobs.
    held_.Hold();
    // The panel as it is now: every plan starts from it, and every change is asked for it.
    Submit(JobRequest::Refresh());
    if (watchModem_)
        QTimer::singleShot(ModemAwaitedMs, this, &PortRun::CheckModemPolled);
}

void PortRun::CheckModemPolled() {
    if (ended_ || !engine_)
        return;
    // The link is up from the modem's first poll on; without it the terminal would stay blank until the
    // watchdog gives up.
    if (!engine_->Call([](LinkEngine& e) { return e.session().LinkUp(); }))
        emit modemAwaited();
}

void PortRun::Submit(JobRequest request) {
    AskAutomaticBackup(request, backups_);
    register_->Submitting(request);
    jobInFlight_ = true;
    held_.Submit(std::move(request));
}

void PortRun::Stop(int signal) {
    if (ended_ || result_.stopSignal != 0)
        return;
    result_.stopSignal = signal;
    // The interrupt follows everything asked of the engine before it, so it finds the job just submitted.
    if (jobInFlight_) {
        engine_->Post([](LinkEngine& e) { e.session().Interrupt(); });
        return;
    }
    Finish(Outcome::Interrupted,
           Texts::JobInterrupted(JobName(NextKind()), Texts::InterruptedUntouched(), signal == SIGTERM));
}

JobKind PortRun::NextKind() const {
    if (!result_.panelRead) {
        const JobPlan plan = command_.Plan(panel_);
        return plan.jobs.empty() ? JobKind::Refresh : plan.jobs.front().kind;
    }
    return next_ < jobs_.size() ? jobs_[next_].kind : JobKind::Refresh;
}

void PortRun::OnJobEnded(const JobResult& result) {
    // Reports of an engine that is being let go change nothing.
    if (ended_)
        return;
    result_.service.JobEnded(result);
    held_.JobEnded(result);
    // The whole reading stands for the rows reported before it.
    if (result.reading && result.end != JobEnd::OtherPanel)
        panel_ = PanelSnapshot(*result.reading);
    jobInFlight_ = false;
    result_.planMoves += result.planMoves;
    if (result_.stopSignal != 0) {
        const bool terminated = result_.stopSignal == SIGTERM;
        if (result.end == JobEnd::Interrupted) {
            Finish(Outcome::Interrupted,
                   Texts::JobInterrupted(JobName(result.kind), InterruptedState(result), terminated));
            return;
        }
        // The job ended by itself before the interrupt reached it: the next one never starts.
        const bool more = !result_.panelRead || next_ < jobs_.size();
        if (result.end == JobEnd::Done && more) {
            const JobKind next = NextKind();
            if (!result_.panelRead) {
                result_.panelRead = true;
                result_.before = result_.after = panel_;
            } else {
                ++result_.jobsDone;
                result_.after = panel_;
            }
            Finish(Outcome::Interrupted,
                   Texts::JobInterrupted(JobName(next), Texts::InterruptedUntouched(), terminated));
            return;
        }
    }
    if (result.end != JobEnd::Done) {
        Finish(OutcomeOf(result.end), JobEndingLine(result));
        return;
    }
    // A job's end comes after everything its last reply reported, the refresh's constants included.
    OnPanelRefreshed();
}

void PortRun::OnPanelRefreshed() {
    if (ended_)
        return;
    // Every job ends with the refresh behind it, so the panel now is what the job left.
    result_.after = panel_;
    if (!result_.panelRead) {
        result_.panelRead = true;
        result_.before = panel_;
        JobPlan plan = command_.PlanFor(result_, panel_);
        if (plan.refusal != Outcome::Done) {
            Finish(plan.refusal, plan.error);
            return;
        }
        jobs_ = std::move(plan.jobs);
    } else {
        ++result_.jobsDone;
    }
    StartNextJob();
}

void PortRun::StartNextJob() {
    if (next_ == jobs_.size()) {
        Finish(Outcome::Done, {});
        return;
    }
    Submit(jobs_[next_++]);
}

void PortRun::Finish(Outcome outcome, const QString& error) {
    if (ended_)
        return;
    ended_ = true;
    result_.outcome = outcome;
    result_.error = error;
    // The port is let go at once, not when every other port is done.
    ReleaseHeldPort(this, held_, engine_, [this] { emit finished(); });
}
