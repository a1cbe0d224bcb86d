// One panel of a workshop run, on a link engine of its own: read it, keep its backup, write the firmware
// (unless it already matches), upload the files, write the constants, then read it back and compare it
// with what was meant. The port is held from the unit's first job to its last, and every change is asked for
// the panel the unit began with, as its own confirmed steps changed it. A unit that the line let down is
// tried once more from the start, on the panel it then finds; one that the panel refused is not.
#pragma once

#include "cli/commands/held_panel.h"
#include "cli/commands/service_report.h"
#include "cli/commands/service_tools.h"
#include "cli/outcome.h"
#include "cli/workshop/plan.h"
#include "cli/workshop/target.h"
#include "engine/engine_thread.h"
#include "register/register_index.h"
#include "service/panel_profile.h"
#include "service/profile_diff.h"
#include "texts/workshop_words.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class RegisterFeed;

struct WorkshopReport {
    QString port;
    int unit = 0;                      // in the order of --port, from 0
    std::optional<QString> identifier; // given after the unit's first reading
    QString skipped;                   // why the unit was left out as done; empty: it ran
    bool dryRun = false;
    Outcome outcome = Outcome::Done;
    QString error;
    int attempts = 0;
    // Done, Off (automatic backups off), NotRun; Skipped in a dry run.
    StepStatus backupStatus = StepStatus::NotRun;
    QString backup; // the backup's path
    // None (no image in the plan), Matched, Written, WouldWrite, Failed, NotRun.
    StepStatus firmware = StepStatus::None;
    std::optional<int> firmwareMismatch; // the first differing block, when compared
    // Stored names the panel confirmed whole: AddFile confirmed by the count and every data block
    // acknowledged (in a dry run: to upload).
    QStringList uploaded;
    QStringList removed; // left half-written by a cut-off upload, removed on the retry (confirmed)
    // None (no constants in the plan), Unchanged, Written, WouldWrite, Failed, NotRun.
    StepStatus constants = StepStatus::None;
    std::optional<ProfileDiff> check; // the panel after against what was meant (a dry run: before)
    ServiceReport service;
};

class WorkshopUnit final : public QObject {
    Q_OBJECT
public:
    // `doneBy`: the register's panels before the run, to leave out a panel done with the plan (--skip-done);
    // null: every unit runs.
    WorkshopUnit(QString port, int unit, const WorkshopPlan& plan, bool dryRun, PortServiceSetup service,
                 const QList<PanelSummary>* doneBy = nullptr);
    ~WorkshopUnit() override;

    // The engine's reports, for the log; null once the unit has ended.
    EngineReports* reports() const { return engine_ ? engine_->reports() : nullptr; }
    // What this unit puts into the panel register; null once its engine is gone.
    RegisterFeed* registerFeed() const { return engine_ ? register_ : nullptr; }
    const WorkshopReport& report() const { return report_; }
    bool ended() const { return ended_; }

    void Start();
    // SIGINT or SIGTERM: the running job is interrupted (its port closed), no other step starts, and the
    // unit is not tried again.
    void Stop(int signal);
    // The answer to identifierWanted: the unit goes on with it (nullopt: none is left for it).
    void Numbered(const std::optional<QString>& identifier);

signals:
    // After a reading, when the plan sets identifiers: what the panel carries now. Numbered answers.
    void identifierWanted(const QString& carried);
    void stepStarted(WorkshopStep step);
    // The running step's commands answered and queued, from the engine's queue indicator.
    void progress(int done, int total);
    void stepEnded(WorkshopStep step, StepStatus status);
    void retrying(const QString& why);
    void finished();

private:
    void BeginAttempt();
    // The files of an upload that ended so that the panel holds whole.
    void CountUploaded(const JobResult& result);
    // A retry found another panel: the earlier attempt's steps are no part of its report.
    void ForgetSteps();
    void Enter(WorkshopStep step);
    void Leave(StepStatus status);
    void Submit(JobRequest request);
    void OnJobEnded(const JobResult& result);
    void AfterRead();
    // Once the unit's identifier is known: plan, skip when done, keep the backup, then the firmware.
    void AfterNumbered();
    void FirmwareStep();
    void FilesStep();
    void NextFilesJob();
    void ConstantsStep();
    void CheckStep();
    void DryRunReport();
    // The running step's status when its job did not end well.
    void MarkStepFailed();
    void JobFailed(const JobResult& result);
    void Fail(Outcome outcome, const QString& error);
    void Finish();

    QString port_;
    const WorkshopPlan& plan_;
    bool backups_;
    const QList<PanelSummary>* doneBy_;
    bool backupDue_ = false; // the attempt's reading is of a state no backup of this unit covers
    std::unique_ptr<EngineThread> engine_;
    HeldPanel held_;
    RegisterFeed* register_ = nullptr; // owned by the engine's reports
    WorkshopReport report_;
    std::optional<WorkshopStep> step_;
    int queueMaximum_ = 0;
    bool ended_ = false;
    bool jobInFlight_ = false; // asked of the engine, its end not yet reported
    int stopSignal_ = 0;

    // Planned from the attempt's first reading.
    std::optional<PanelProfile> now_;
    std::optional<WorkshopTarget> target_;
    std::vector<JobRequest> filesJobs_;
    bool uploading_ = false; // the running files job is the upload
    QString removing_;       // the running files job's file, when it is a removal
    bool firmwareWritten_ = false;
    // Kept across attempts, and trusted by a later one only on the same panel: the panel as the unit first
    // read it and as each of its confirmed steps left it, and those of them that hold the firmware written.
    std::vector<PanelFingerprint> known_;
    std::vector<PanelFingerprint> withFirmware_;
    std::optional<int> uploadsFrom_; // the store's count when the first upload began: files behind it are new
};
