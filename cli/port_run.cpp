// The order of one port's run, driven by the engine's reports: the first refresh's end releases the
// command's jobs, each job's end the next one; any other end stops the run.
#include "cli/port_run.h"

namespace {

const QString CannotOpen = QStringLiteral("Порт связи не может быть открыт.");

} // namespace

PortRun::PortRun(QString port, const PanelCommand& command)
    : command_(command), engine_(std::make_unique<EngineThread>()) {
    result_.port = std::move(port);
    EngineReports* e = engine_->reports();
    connect(e, &EngineReports::fileCountRead, this, [this](int count) { panel_.FileCountRead(count); });
    connect(e, &EngineReports::fileInfoRead, this,
            [this](const FileInfo& info, bool readable) { panel_.FileInfoRead(info, readable); });
    connect(e, &EngineReports::freeSpaceRead, this, [this](int bytes) { panel_.FreeSpaceRead(bytes); });
    connect(e, &EngineReports::constantsRead, this,
            [this](const ConstantsValues& v) { panel_.ConstantsRead(v); });
    connect(e, &EngineReports::statusText, this, [this](const QString& text) { lastStatus_ = text; });
    connect(e, &EngineReports::jobEnded, this, &PortRun::OnJobEnded);
}

PortRun::~PortRun() = default;

void PortRun::Start() {
    // The modem's first poll starts the refresh by itself; its end comes as the first jobEnded.
    const bool open =
        engine_->Call([port = result_.port](LinkEngine& e) { return e.session().OpenLink(port); });
    if (!open)
        Finish(Outcome::PortUnavailable, CannotOpen);
}

void PortRun::OnJobEnded(JobEnd end) {
    // Reports of an engine that is being let go (the watchdog's tick after a failed job) change nothing.
    if (ended_)
        return;
    if (end == JobEnd::Refused) {
        // The refusal's text came just before.
        const QString why = lastStatus_.isEmpty() ? JobEndText(end) : lastStatus_;
        const QString subject = next_ > 0 ? jobs_[next_ - 1].subject : QString();
        Finish(Outcome::Failed, subject.isEmpty() ? why : subject + QStringLiteral(": ") + why);
        return;
    }
    if (end != JobEnd::Done) {
        Finish(OutcomeOf(end), JobEndText(end));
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
        JobPlan plan = command_.Plan(panel_);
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
    lastStatus_.clear();
    if (!OpenAndQueue(jobs_[next_++]))
        Finish(Outcome::PortUnavailable, CannotOpen);
}

bool PortRun::OpenAndQueue(const Job& job) {
    // Opening and queueing in one step on the engine's thread: no poll can come between them.
    return engine_->Call([port = result_.port, &job](LinkEngine& e) {
        LinkSession& s = e.session();
        if (!s.OpenLink(port))
            return false;
        job.queue(s);
        return true;
    });
}

void PortRun::Finish(Outcome outcome, const QString& error) {
    if (ended_)
        return;
    ended_ = true;
    result_.outcome = outcome;
    result_.error = error;
    // The port is let go at once, not when every other port is done; but not from inside a report, whose
    // sender would go with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            engine_.reset();
            emit finished();
        },
        Qt::QueuedConnection);
}
