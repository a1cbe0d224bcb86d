// A copy is a panel profile (JSON) of the whole reading the engine's refresh ended with.
#include "ui/panel_copies.h"

#include "engine/engine_thread.h"
#include "filestore/file_upload.h"
#include "register/content_store.h"
#include "register/register_layout.h"
#include "register/restore_plan.h"
#include "service/profile_diff.h"
#include "service/profile_file.h"
#include "texts/front_texts.h"
#include "texts/window_texts.h"
#include "ui/profile_diff_dialog.h"

#include <QDateTime>
#include <QFileDialog>

#include <algorithm>

PanelCopies::PanelCopies(QWidget* window, EngineThread& engine, PanelCopiesHost host)
    : QObject(window), window_(window), engine_(engine), host_(std::move(host)) {
    connect(engine.reports(), &EngineReports::jobEnded, this, &PanelCopies::OnJobEnded);
}

QFileDialog* PanelCopies::SaveDialog() {
    if (!saveDialog_) {
        saveDialog_ = new QFileDialog(window_, Texts::SaveCopyTitle());
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setNameFilter(Texts::CopyFileFilter());
        saveDialog_->setDefaultSuffix(QStringLiteral("json"));
    }
    return saveDialog_;
}

QFileDialog* PanelCopies::OpenDialog() {
    if (!openDialog_) {
        openDialog_ = new QFileDialog(window_, Texts::CompareCopyTitle());
        openDialog_->setFileMode(QFileDialog::ExistingFile);
        openDialog_->setNameFilter(Texts::CopyFileFilter());
    }
    return openDialog_;
}

void PanelCopies::Save(const QString& path) {
    path_ = path;
    host_.log(Texts::CopyReading());
    Read(Action::Save);
}

void PanelCopies::Compare(const QString& path) {
    QString error;
    std::optional<BackupCopy> copy = ReadBackupFile(path, &error);
    if (!copy) {
        Refuse(Texts::CompareNotDone(error));
        return;
    }
    CompareWith(std::move(*copy), path);
}

void PanelCopies::CompareWith(BackupCopy copy, const QString& name) {
    path_ = name;
    copy_ = std::move(copy);
    Read(Action::Compare);
}

void PanelCopies::RestoreFrom(BackupCopy copy, const QString& name, bool withFiles) {
    path_ = name;
    copy_ = std::move(copy);
    Restore(withFiles);
}

void PanelCopies::Restore(bool withFiles) {
    if (!copy_)
        return;
    withFiles_ = withFiles;
    Read(Action::Restore);
}

void PanelCopies::Read(Action action) {
    action_ = action;
    port_ = host_.portName();
    // A restore is two jobs, a reading and a save: another program must not take the port in between.
    if (action == Action::Restore && !holding_)
        holding_ = engine_.Call([port = port_](LinkEngine& e) { return e.session().Hold(port); });
    readingId_ = host_.submitJob(JobRequest::Refresh());
}

void PanelCopies::ReleasePort() {
    if (!holding_)
        return;
    holding_ = false;
    engine_.Post([](LinkEngine& e) { e.session().Release(); });
}

void PanelCopies::Refuse(const QString& text) {
    host_.refuse(text);
}

void PanelCopies::OnJobEnded(const JobResult& result) {
    if (restoreId_ && result.id == *restoreId_) {
        restoreId_.reset();
        ReleasePort();
        return;
    }
    if (!readingId_ || result.id != *readingId_)
        return;
    readingId_.reset();
    // A reading that did not end well has said why in the log already.
    if (result.end != JobEnd::Done) {
        ReleasePort();
        return;
    }
    QString error = Texts::PanelReadIncomplete();
    const std::optional<PanelProfile> panel =
        result.reading ? BuildProfile(*result.reading, port_, QDateTime::currentDateTimeUtc(), &error)
                       : std::nullopt;
    switch (action_) {
    case Action::Save:
        if (!panel || !WriteProfileFile(*panel, path_, &error))
            Refuse(Texts::CopyNotSaved(error));
        else
            host_.log(Texts::CopySaved(path_));
        return;
    case Action::Compare: {
        if (!panel) {
            Refuse(Texts::CompareNotDone(error));
            return;
        }
        if (diffDialog_)
            diffDialog_->close();
        diffDialog_ = new ProfileDiffDialog(path_, DiffToText(DiffProfiles(*panel, copy_->profile)), window_);
        connect(diffDialog_, &ProfileDiffDialog::restoreRequested, this, &PanelCopies::Restore);
        diffDialog_->open();
        return;
    }
    case Action::Restore: {
        // Asked for the panel this reading showed, whatever the window shows by the time they run.
        const std::optional<PanelFingerprint> read =
            result.reading ? PanelFingerprint::Of(*result.reading) : std::nullopt;
        if (!panel || !read) {
            ReleasePort();
            Refuse(error);
            return;
        }
        RestoreOnto(*panel, *read);
        return;
    }
    }
}

void PanelCopies::RestoreOnto(const PanelProfile& panel, const PanelFingerprint& read) {
    const ContentStore contents(RegisterLayout(host_.dataFolder()).contents);
    const auto kept = [&](const QByteArray& sha) { return contents.Has(sha); };
    RestorePlan plan = PlanRestore(*copy_, panel, kept, RestoreOptions{withFiles_, true});
    // Said before anything is written: the files that will not come back, one by one.
    for (const RestoreGap& gap : plan.gaps)
        host_.log(RestoreGapText(gap));
    // Files left out because they were not asked for are the user's choice; any other gap is a surprise
    // the user agrees to first. A plan whose file stays missing is one question of its own: leaving the
    // plans as they are is the restore that is still possible.
    const auto unexpected = std::count_if(plan.gaps.cbegin(), plan.gaps.cend(), [](const RestoreGap& gap) {
        return gap.why != RestoreGap::Why::NotAsked;
    });
    if (!plan.constants) {
        if (!host_.askYesNo(Texts::RestoreWithoutPlansQuestion(plan.refusal))) {
            ReleasePort();
            Refuse(plan.refusal);
            return;
        }
        plan = PlanRestore(*copy_, panel, kept, RestoreOptions{withFiles_, false});
    } else if (unexpected && !host_.askYesNo(Texts::RestoreGapsQuestion(int(unexpected)))) {
        ReleasePort();
        Refuse(Texts::RestoreDeclined());
        return;
    }
    std::vector<UploadFile> files;
    for (const RestoreUpload& u : plan.uploads) {
        const std::optional<QByteArray> bytes = contents.Read(u.sha256);
        if (!bytes) {
            ReleasePort();
            Refuse(Texts::RestoreFileNotReadable(u.file.name));
            return;
        }
        files.push_back(UploadFile{UploadPathForStoredName(u.file.name), *bytes, false});
    }
    host_.log(Texts::RestoreStarted(path_));
    // Both on the held port, asked for the panel read: the save means it as the upload left it.
    if (!files.empty()) {
        host_.log(Texts::RestoreFilesToPut(int(files.size())));
        JobRequest upload = JobRequest::Upload(std::move(files));
        upload.panel = read;
        host_.submitJob(std::move(upload));
    }
    JobRequest save = JobRequest::SaveConstants(*plan.constants);
    save.panel = read;
    restoreId_ = host_.submitJob(std::move(save));
}
