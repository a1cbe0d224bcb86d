// backup keeps the panel's profile, diff compares the panel with one, restore writes one's constants back,
// verify compares the panel's firmware with an image without writing.
#include "cli/commands/service_commands.h"

#include "cli/arguments/chosen_files.h"
#include "filestore/file_upload.h"
#include "register/content_store.h"
#include "register/register_layout.h"
#include "register/register_recorder.h"
#include "register/restore_plan.h"
#include "service/backup_store.h"
#include "service/data_folder.h"
#include "service/profile_diff.h"
#include "service/profile_file.h"
#include "texts/cli_texts.h"
#include "texts/front_texts.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

// Backs four panel commands whose operands are read by the Make functions, so a bad path throws
// before a run has begun. One command object serves every port and its methods are const, so what
// is found out about a port goes into that port's PortResult. Backup, diff and restore work in
// PlanFor: PanelNow turns the snapshot into a profile, then r.service receives the JSON fields and
// the text that Text returns later. Verify needs nothing from the snapshot and only asks for one
// job.
JobPlan Refusal(Outcome outcome, const QString& error) {
    JobPlan plan;
    plan.refusal = outcome;
    plan.error = error;
    return plan;
}

// The panel as just read, as a profile; nullopt when the reading was not complete (the plan says why).
std::optional<PanelProfile> PanelNow(const PortResult& r, const PanelSnapshot& panel, JobPlan* refusal) {
    QString error;
    std::optional<PanelProfile> profile =
        BuildProfile(panel.reading(), r.port, QDateTime::currentDateTimeUtc(), &error);
    // The refusal is written only on failure, so callers must test the profile first and return
    // the refusal just when there is none.
    if (!profile)
        *refusal = Refusal(Outcome::Failed, error);
    return profile;
}

PanelProfile ProfileOrThrow(const QString& path) {
    QString error;
    std::optional<PanelProfile> profile = ReadProfileFile(path, &error);
    if (!profile)
        throw UsageError(error);
    return *profile;
}

BackupCopy BackupOrThrow(const QString& path) {
    QString error;
    std::optional<BackupCopy> copy = ReadBackupFile(path, &error);
    if (!copy)
        throw UsageError(error);
    // The expression *copy is an lvalue, so without the move the whole backup would be copied on
    // return.
    return std::move(*copy);
}

class BackupCommand final : public PanelCommand {
public:
    explicit BackupCommand(QString output) : output_(std::move(output)) {}
    JobPlan Plan(const PanelSnapshot&) const override { return {}; }
    // Works on the snapshot alone and returns a plan without jobs. Text and fields are set last,
    // so a refused backup never claims a saved file.
    JobPlan PlanFor(PortResult& r, const PanelSnapshot& panel) const override {
        JobPlan refusal;
        const std::optional<PanelProfile> profile = PanelNow(r, panel, &refusal);
        if (!profile)
            return refusal;
        QString error;
        QString path = output_;
        // No output path means the register's backup folder; a given path is written directly,
        // without a filing.
        if (path.isEmpty()) {
            // Filed as the automatic backups are: under the register's panel, with the files' contents.
            RegisterRecorder recorder(DataFolder());
            const std::optional<BackupFiling> filing = recorder.FilingFor(*profile, r.port, &error);
            // A missing filing does not stop the backup: Save then gets a default BackupFiling,
            // and only its own failure refuses.
            const std::optional<QString> saved = BackupStore(recorder.layout().backups)
                                                     .Save(*profile, &error, filing.value_or(BackupFiling{}));
            if (!saved)
                return Refusal(Outcome::Failed, Texts::CopyNotSaved(error));
            // The name is chosen by Save, so it is taken over here for the field and the text
            // below to point at the real file.
            path = *saved;
        } else if (!WriteProfileFile(*profile, path, &error)) {
            return Refusal(Outcome::Failed, error);
        }
        r.service.fields.insert(QStringLiteral("profile"), path);
        r.service.fields.insert(QStringLiteral("identifier"), profile->identifier());
        r.service.text = Texts::ProfileSaved(r.port, profile->identifier(), path);
        return {};
    }
    // Nothing to add: ResultJson calls AddServiceJson next, which copies r.service.fields into the
    // entry.
    void AddJson(const PortResult&, QJsonObject&) const override {}
    QString Text(const PortResult& r) const override { return r.service.text; }

private:
    QString output_;
};

class DiffCommand final : public PanelCommand {
public:
    DiffCommand(QString path, PanelProfile profile) : path_(std::move(path)), profile_(std::move(profile)) {}
    JobPlan Plan(const PanelSnapshot&) const override { return {}; }
    JobPlan PlanFor(PortResult& r, const PanelSnapshot& panel) const override {
        JobPlan refusal;
        const std::optional<PanelProfile> now = PanelNow(r, panel, &refusal);
        if (!now)
            return refusal;
        // The panel comes first and the saved profile second; swapping them would turn the
        // direction of the comparison round.
        const ProfileDiff diff = DiffProfiles(*now, profile_);
        r.service.fields.insert(QStringLiteral("profile"), path_);
        r.service.fields.insert(QStringLiteral("same"), diff.IsEmpty());
        r.service.fields.insert(QStringLiteral("diff"), DiffToJson(diff));
        // Set before the outcome is chosen, because RunOnPorts prints the text for Different as
        // well as for Done. The refusal below carries an empty error, so it gives RunOnPorts no
        // error line to print.
        r.service.text =
            Texts::PortHeading(r.port) + QLatin1Char('\n') + DiffToText(diff).join(QLatin1Char('\n'));
        // Differences are the answer, not an error: they go to stdout and the exit code says 1.
        return diff.IsEmpty() ? JobPlan{} : Refusal(Outcome::Different, {});
    }
    void AddJson(const PortResult&, QJsonObject&) const override {}
    QString Text(const PortResult& r) const override { return r.service.text; }

private:
    QString path_;
    PanelProfile profile_;
};

// The backup's constants, and with --with-files first the files the panel lacks whose contents the
// register keeps, uploaded under their stored names in the backup's order; the files that stay missing are
// named one by one in the result.
class RestoreCommand final : public PanelCommand {
public:
    RestoreCommand(QString path, BackupCopy backup, bool withFiles)
        : path_(std::move(path)), backup_(std::move(backup)), withFiles_(withFiles),
          contents_(RegisterLayout(DataFolder()).contents) {}
    JobPlan Plan(const PanelSnapshot&) const override { return {}; }
    JobPlan PlanFor(PortResult& r, const PanelSnapshot& panel) const override {
        // Entered before anything can fail, so the JSON entry of a refused port still names the
        // backup.
        r.service.fields.insert(QStringLiteral("profile"), path_);
        JobPlan refusal;
        const std::optional<PanelProfile> now = PanelNow(r, panel, &refusal);
        if (!now)
            return refusal;
        // The plan only asks whether contents are present, by their hash; the bytes themselves are
        // read further down, for the chosen uploads alone.
        const RestorePlan restore = PlanRestore(
            backup_, *now, [this](const QByteArray& sha) { return contents_.Has(sha); },
            RestoreOptions{withFiles_, true});
        // The same gaps in two forms: sentences for the text, bare names for the JSON. Both are
        // gathered before the refusal check, so a refused restore lists its missing files too.
        QStringList gaps;
        QJsonArray missing;
        for (const RestoreGap& gap : restore.gaps) {
            gaps << RestoreGapText(gap);
            missing.append(gap.file.name);
        }
        r.service.fields.insert(QStringLiteral("files_missing"), missing);
        // Without constants nothing is queued, not even uploads that could be made. The error has
        // the refusal first and one line per gap after it: two gaps give three lines.
        if (!restore.constants)
            return Refusal(Outcome::Refused, (QStringList{restore.refusal} + gaps).join(QLatin1Char('\n')));
        JobPlan plan;
        std::vector<UploadFile> files;
        QJsonArray put;
        for (const RestoreUpload& u : restore.uploads) {
            // Checked again as it is read: the folder may be a share that changed since the plan.
            const std::optional<QByteArray> contents = contents_.Read(u.sha256);
            // One unreadable file refuses the whole restore. No job has been handed out yet, so
            // the panel is not left with part of the files.
            if (!contents)
                return Refusal(Outcome::Refused, Texts::RestoreFileNotReadable(u.file.name));
            files.push_back(UploadFile{UploadPathForStoredName(u.file.name), *contents, false});
            put.append(u.file.name);
        }
        r.service.fields.insert(QStringLiteral("files_restored"), put);
        QStringList lines;
        if (!files.empty()) {
            // The count has to be taken before the next line moves the vector away.
            lines << Texts::RestoreFilesPut(r.port, int(files.size()));
            plan.jobs.push_back(JobRequest::Upload(std::move(files)));
        }
        lines << Texts::ConstantsRestored(r.port, path_);
        // Worded as done although no job has run yet; RunOnPorts shows it only when the port ends
        // as Done or Different.
        r.service.text = (lines + gaps).join(QLatin1Char('\n'));
        // Queued after the upload on purpose: a job starts only when the one before it has ended
        // well, so a failed upload leaves the constants unwritten.
        plan.jobs.push_back(JobRequest::SaveConstants(*restore.constants));
        return plan;
    }
    void AddJson(const PortResult& r, QJsonObject& entry) const override {
        // Called for failed and refused ports as well, so both a finished job and a Done outcome
        // are required before the constants in r.after are reported.
        const bool done = r.jobsDone > 0 && r.outcome == Outcome::Done;
        entry.insert(QStringLiteral("restored"), done);
        if (done)
            entry.insert(QStringLiteral("constants"), r.after.ConstantsJson());
    }
    QString Text(const PortResult& r) const override { return r.service.text; }

private:
    QString path_;
    BackupCopy backup_;
    bool withFiles_;
    ContentStore contents_;
};

// The job is the same for every port, so Plan is enough here; the findings come back through the
// job's result.
class VerifyCommand final : public PanelCommand {
public:
    explicit VerifyCommand(CliImage image) : image_(std::move(image)) {}
    JobPlan Plan(const PanelSnapshot&) const override {
        JobPlan plan;
        plan.jobs.push_back(JobRequest::VerifyImage(image_.bytes, false, image_.path));
        return plan;
    }
    void AddJson(const PortResult& r, QJsonObject& entry) const override {
        AddImageJson(image_, entry);
        // The plan holds exactly one job, so a count of 1 stands for the whole comparison.
        entry.insert(QStringLiteral("matches"), r.jobsDone == 1);
        // The key is inserted on every outcome; its value is the offset that
        // ServiceReport::JobEnded kept, if a job reported one.
        entry.insert(QStringLiteral("mismatch_offset"), NumberOrNull(r.service.mismatchOffset));
    }
    QString Text(const PortResult& r) const override { return Texts::ImageMatches(r.port, image_.label); }

private:
    CliImage image_;
};

} // namespace

std::unique_ptr<PanelCommand> MakeBackupCommand(const CliArguments& args) {
    return std::make_unique<BackupCommand>(args.service.output);
}

std::unique_ptr<PanelCommand> MakeDiffCommand(const CliArguments& args) {
    // Calling first() requires a non-empty list, so the arguments must already hold an operand.
    // The path is kept beside the profile to name it in the results.
    return std::make_unique<DiffCommand>(args.operands.first(), ProfileOrThrow(args.operands.first()));
}

std::unique_ptr<PanelCommand> MakeRestoreCommand(const CliArguments& args) {
    return std::make_unique<RestoreCommand>(args.operands.first(), BackupOrThrow(args.operands.first()),
                                            args.service.withFiles);
}

std::unique_ptr<PanelCommand> MakeVerifyCommand(const CliArguments& args) {
    return std::make_unique<VerifyCommand>(ReadImage(args.operands.first(), args.force));
}
