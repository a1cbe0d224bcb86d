// The steps of one unit, each started when the one before it has ended well, driven by the engine's
// reports of its jobs.
#include "cli/workshop/unit.h"

#include "cli/usage_error.h"
#include "cli/workshop/done.h"
#include "device/constants_rules.h"
#include "engine/job_words.h"
#include "register/register_feed.h"
#include "service/backup_store.h"
#include "texts/cli_texts.h"
#include "texts/link_texts.h"
#include "texts/workshop_texts.h"

#include <algorithm>
#include <csignal>

namespace {

// Failures of the line, not of the panel: the same unit may well succeed when tried again.
bool LineFailure(JobEnd end) {
    return end == JobEnd::ModemSilent || end == JobEnd::NoAnswer || end == JobEnd::PortUnavailable ||
           end == JobEnd::Interrupted;
}

} // namespace

WorkshopUnit::WorkshopUnit(QString port, int unit, const WorkshopPlan& plan, bool dryRun,
                           PortServiceSetup service, const QList<PanelSummary>* doneBy)
    : port_(std::move(port)), plan_(plan), backups_(service.backups && !dryRun), doneBy_(doneBy),
      engine_(std::make_unique<EngineThread>()), held_(*engine_, port_) {
    report_.port = port_;
    report_.unit = unit;
    report_.dryRun = dryRun;
    if (!plan.firmwarePath.isEmpty())
        report_.firmware = StepStatus::NotRun;
    if (plan.constants)
        report_.constants = StepStatus::NotRun;
    report_.backupStatus = dryRun ? StepStatus::Skipped : backups_ ? StepStatus::NotRun : StepStatus::Off;

    EngineReports* e = engine_->reports();
    connect(e, &EngineReports::queueMaximum, this, [this](int maximum) { queueMaximum_ = maximum; });
    connect(e, &EngineReports::queuePosition, this, [this](int position) {
        if (queueMaximum_ > 0)
            emit progress(std::max(0, queueMaximum_ - position), queueMaximum_);
    });
    connect(e, &EngineReports::jobEnded, this, &WorkshopUnit::OnJobEnded);
    register_ = new RegisterFeed(
        e, [port = port_] { return port; }, e);
    // The unit keeps its own backup from its first reading; the trace follows every attempt.
    if (service.trace)
        engine_->Call([&](LinkEngine& engine) { engine.SetTrafficTap(std::move(service.trace)); });
}

WorkshopUnit::~WorkshopUnit() = default;

void WorkshopUnit::Start() {
    report_.attempts = 1;
    held_.Hold();
    BeginAttempt();
}

void WorkshopUnit::BeginAttempt() {
    // Each attempt starts on the panel it finds: the cable may have moved while the line was down.
    held_.Forget();
    firmwareWritten_ = false;
    Enter(WorkshopStep::Read);
    Submit(JobRequest::Refresh());
}

void WorkshopUnit::Enter(WorkshopStep step) {
    step_ = step;
    queueMaximum_ = 0;
    emit stepStarted(step);
}

void WorkshopUnit::Leave(StepStatus status) {
    if (step_)
        emit stepEnded(*step_, status);
    step_.reset();
}

void WorkshopUnit::Submit(JobRequest request) {
    register_->Submitting(request);
    jobInFlight_ = true;
    held_.Submit(std::move(request));
}

void WorkshopUnit::Stop(int signal) {
    if (ended_ || stopSignal_ != 0)
        return;
    stopSignal_ = signal;
    // The interrupt follows everything asked of the engine before it, so it finds the job just submitted.
    if (jobInFlight_) {
        engine_->Post([](LinkEngine& e) { e.session().Interrupt(); });
        return;
    }
    Leave(StepStatus::Interrupted);
    Fail(Outcome::Interrupted,
         Texts::JobInterrupted(Texts::WorkshopRunName(), Texts::InterruptedUntouched(), signal == SIGTERM));
}

void WorkshopUnit::OnJobEnded(const JobResult& r) {
    if (ended_ || !step_)
        return;
    jobInFlight_ = false;
    report_.service.JobEnded(r);
    held_.JobEnded(r);
    if (r.kind == JobKind::Upload)
        CountUploaded(r);
    // The panel as a confirmed step left it, for a later attempt to recognise.
    if (r.end == JobEnd::Done && ChangesPanel(r.kind) && held_.fingerprint()) {
        known_.push_back(*held_.fingerprint());
        if (r.kind == JobKind::Flash || firmwareWritten_)
            withFirmware_.push_back(*held_.fingerprint());
    }
    if (stopSignal_ != 0) {
        // Whatever the job's end, the unit stops here; an interrupted job says what it may have left.
        MarkStepFailed();
        Leave(StepStatus::Interrupted);
        const QString state =
            r.end == JobEnd::Interrupted ? InterruptedState(r) : Texts::InterruptedUntouched();
        Fail(Outcome::Interrupted, Texts::JobInterrupted(JobName(r.kind), state, stopSignal_ == SIGTERM));
        return;
    }
    const WorkshopStep step = *step_;
    if (step == WorkshopStep::Verify) {
        // A difference is an answer here: the image is to be written.
        if (r.end != JobEnd::Done && r.end != JobEnd::VerifyFailed) {
            JobFailed(r);
            return;
        }
        const bool matches = r.end == JobEnd::Done;
        report_.firmwareMismatch = r.mismatchOffset;
        if (report_.dryRun) {
            report_.firmware = matches ? StepStatus::Matched : StepStatus::WouldWrite;
            Leave(report_.firmware);
            DryRunReport();
        } else if (matches) {
            report_.firmware = StepStatus::Matched;
            Leave(report_.firmware);
            FilesStep();
        } else {
            Leave(StepStatus::Differs);
            FirmwareStep();
        }
        return;
    }
    if (r.end != JobEnd::Done) {
        JobFailed(r);
        return;
    }
    switch (step) {
    case WorkshopStep::Read:
        Leave(StepStatus::Done);
        AfterRead();
        return;
    case WorkshopStep::Firmware:
        firmwareWritten_ = true;
        report_.firmware = StepStatus::Written;
        Leave(report_.firmware);
        FilesStep();
        return;
    case WorkshopStep::Files:
        // Whole files: a later attempt takes them as stored.
        if (uploading_)
            uploadsFrom_.reset();
        else
            report_.removed << removing_;
        NextFilesJob();
        return;
    case WorkshopStep::Constants:
        report_.constants = StepStatus::Written;
        Leave(report_.constants);
        CheckStep();
        return;
    default:
        return;
    }
}

void WorkshopUnit::AfterRead() {
    QString error;
    now_ = held_.Profile(&error);
    if (!now_) {
        Fail(Outcome::Failed, error);
        return;
    }
    const PanelFingerprint found = *held_.fingerprint();
    const auto among = [&found](const std::vector<PanelFingerprint>& states) {
        return std::find(states.begin(), states.end(), found) != states.end();
    };
    // An earlier attempt's work counts only where the panel shows the very state it left: the firmware
    // written stays written on that panel, not on one the cable moved to.
    firmwareWritten_ = among(withFirmware_);
    // A backup of every panel the unit is about to change: the one it began with, and another one a retry
    // finds. A panel in a state the unit itself left is covered by the backup of how it came.
    backupDue_ = backups_ && !among(known_);
    if (!among(known_)) {
        // A state no confirmed step left: the same panel when it holds constants the unit knew (an upload
        // cut short changes files, never a constant), and its half-written files are the unit's to remove;
        // otherwise another panel, and what the earlier attempt did is no part of its report.
        const bool samePanel = std::any_of(known_.begin(), known_.end(), [&found](const PanelFingerprint& k) {
            return CompareConstants(k.constants, found.constants) == PanelMatch::Same;
        });
        if (!samePanel)
            ForgetSteps();
        known_.push_back(found);
    }
    if (plan_.SetsIdentifier()) {
        // The run numbers the units together, so no two are given one identifier.
        emit identifierWanted(now_->identifier());
        return;
    }
    AfterNumbered();
}

void WorkshopUnit::Numbered(const std::optional<QString>& identifier) {
    if (ended_)
        return;
    if (!identifier) {
        Fail(Outcome::Refused, Texts::WorkshopNoIdentifierLeft());
        return;
    }
    try {
        CheckIdentifier(*identifier);
    } catch (const UsageError& e) {
        Fail(Outcome::Refused, e.text());
        return;
    }
    report_.identifier = identifier;
    AfterNumbered();
}

void WorkshopUnit::AfterNumbered() {
    QString error;
    target_ = PlanTarget(*now_, plan_, report_.identifier, uploadsFrom_, &error);
    if (!target_) {
        Fail(Outcome::Refused, error);
        return;
    }
    // Only the panel as the run found it: a retry meets the state the unit's own steps left.
    if (doneBy_ && report_.attempts == 1) {
        if (const std::optional<QString> why =
                DoneWithPlan(*now_, target_->ChangesPanel(), plan_, *doneBy_)) {
            report_.skipped = *why;
            Finish();
            return;
        }
    }
    if (backupDue_) {
        Enter(WorkshopStep::Backup);
        const std::optional<QString> path =
            BackupStore(register_->BackupRoot()).Save(*now_, &error, register_->FilingNow(*now_, port_));
        if (!path) {
            Leave(StepStatus::Failed);
            Fail(Outcome::Refused, Texts::BackupFailed(error));
            return;
        }
        report_.backup = *path;
        register_->BackupWritten(*path);
        report_.backupStatus = StepStatus::Done;
        report_.service.backups << *path;
        Leave(report_.backupStatus);
    }
    if (plan_.firmwarePath.isEmpty() || firmwareWritten_) {
        if (firmwareWritten_)
            report_.firmware = StepStatus::Written;
        if (report_.dryRun)
            DryRunReport();
        else
            FilesStep();
        return;
    }
    if (plan_.verifyFirst || report_.dryRun) {
        Enter(WorkshopStep::Verify);
        Submit(JobRequest::VerifyImage(plan_.firmware, false, plan_.firmwarePath));
        return;
    }
    FirmwareStep();
}

void WorkshopUnit::CountUploaded(const JobResult& result) {
    // A cut-off upload names the files that may be incomplete; those before them are whole. Any other
    // failure does not say how far the files got, so none is claimed.
    if (result.end != JobEnd::Done && result.unfinishedFiles.isEmpty())
        return;
    for (std::size_t i = 0; i < target_->uploads.size(); ++i) {
        if (result.end != JobEnd::Done && target_->uploads[i].path == result.unfinishedFiles.first())
            break;
        // A retry removes and uploads again what a cut-off upload left behind it.
        if (!report_.uploaded.contains(target_->uploadNames[qsizetype(i)]))
            report_.uploaded << target_->uploadNames[qsizetype(i)];
    }
}

void WorkshopUnit::ForgetSteps() {
    report_.uploaded.clear();
    report_.removed.clear();
    report_.firmwareMismatch.reset();
    if (!plan_.firmwarePath.isEmpty())
        report_.firmware = StepStatus::NotRun;
    if (plan_.constants)
        report_.constants = StepStatus::NotRun;
    withFirmware_.clear();
    known_.clear();
    uploadsFrom_.reset();
}

void WorkshopUnit::FirmwareStep() {
    Enter(WorkshopStep::Firmware);
    Submit(JobRequest::Flash(plan_.firmware, false, plan_.firmwarePath));
}

void WorkshopUnit::FilesStep() {
    filesJobs_ = target_->removals;
    if (!target_->uploads.empty()) {
        // Files behind this count are this run's: a retry after a cut-off upload removes them first.
        if (!uploadsFrom_)
            uploadsFrom_ = int(now_->files.size() - target_->removals.size());
        filesJobs_.push_back(JobRequest::Upload(target_->uploads));
    }
    if (filesJobs_.empty()) {
        ConstantsStep();
        return;
    }
    Enter(WorkshopStep::Files);
    std::reverse(filesJobs_.begin(), filesJobs_.end()); // taken from the back
    NextFilesJob();
}

void WorkshopUnit::NextFilesJob() {
    if (filesJobs_.empty()) {
        Leave(StepStatus::Done);
        ConstantsStep();
        return;
    }
    JobRequest next = std::move(filesJobs_.back());
    filesJobs_.pop_back();
    uploading_ = next.kind == JobKind::Upload;
    if (next.kind == JobKind::Remove)
        removing_ = next.expected->Name;
    Submit(std::move(next));
}

void WorkshopUnit::ConstantsStep() {
    if (!plan_.constants) {
        CheckStep();
        return;
    }
    if (!target_->constantsNeeded) {
        report_.constants = StepStatus::Unchanged;
        CheckStep();
        return;
    }
    Enter(WorkshopStep::Constants);
    Submit(JobRequest::SaveConstants(target_->constants));
}

void WorkshopUnit::CheckStep() {
    // Every job ended with a refresh: the panel as read now is what the run left.
    Enter(WorkshopStep::Check);
    QString error;
    const std::optional<PanelProfile> after = held_.Profile(&error);
    if (!after) {
        Leave(StepStatus::Failed);
        Fail(Outcome::Failed, error);
        return;
    }
    report_.check = DiffProfiles(*after, target_->panel);
    if (!report_.check->IsEmpty()) {
        Leave(StepStatus::Different);
        Fail(Outcome::Different, Texts::WorkshopCheckDiffers());
        return;
    }
    Leave(StepStatus::Same);
    Finish();
}

void WorkshopUnit::DryRunReport() {
    report_.uploaded = target_->uploadNames;
    if (plan_.constants)
        report_.constants = target_->constantsNeeded ? StepStatus::WouldWrite : StepStatus::Unchanged;
    report_.check = DiffProfiles(*now_, target_->panel);
    Finish();
}

void WorkshopUnit::MarkStepFailed() {
    if (step_ == WorkshopStep::Firmware)
        report_.firmware = StepStatus::Failed;
    else if (step_ == WorkshopStep::Constants)
        report_.constants = StepStatus::Failed;
}

void WorkshopUnit::JobFailed(const JobResult& result) {
    MarkStepFailed();
    Leave(StepStatus::Failed);
    if (LineFailure(result.end) && report_.attempts == 1) {
        ++report_.attempts;
        emit retrying(result.line);
        BeginAttempt();
        return;
    }
    Fail(OutcomeOf(result.end), JobEndingLine(result));
}

void WorkshopUnit::Fail(Outcome outcome, const QString& error) {
    report_.outcome = outcome;
    report_.error = error;
    Finish();
}

void WorkshopUnit::Finish() {
    if (ended_)
        return;
    ended_ = true;
    ReleaseHeldPort(this, held_, engine_, [this] { emit finished(); });
}
