// A copy is a panel profile (JSON); the reading behind it is gathered from the engine's refresh reports.
#include "ui/panel_copies.h"

#include "filestore/file_upload.h"
#include "register/content_store.h"
#include "register/register_feed.h"
#include "register/restore_plan.h"
#include "service/profile_diff.h"
#include "service/profile_file.h"
#include "texts/user_texts.h"
#include "ui/ostrand.h"
#include "ui/profile_diff_dialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QStatusBar>

PanelCopies::PanelCopies(TForm1& form) : QObject(&form), form_(form) {
    EngineReports* r = form.engine.reports();
    connect(r, &EngineReports::fileCountRead, this, [this](int count) {
        reading_ = PanelReading{};
        reading_.files.resize(count);
    });
    connect(r, &EngineReports::fileInfoRead, this, [this](const FileInfo& info, bool readable) {
        if (info.Index < reading_.files.size())
            reading_.files[info.Index] = readable ? std::optional(info) : std::nullopt;
    });
    connect(r, &EngineReports::freeSpaceRead, this, [this](int bytes) { reading_.freeBytes = bytes; });
    connect(r, &EngineReports::constantsRead, this,
            [this](const ConstantsValues& values) { reading_.constants = values; });
    connect(r, &EngineReports::jobEnded, this, &PanelCopies::OnJobEnded);
}

QFileDialog* PanelCopies::SaveDialog() {
    if (!saveDialog_) {
        saveDialog_ = new QFileDialog(&form_, Texts::SaveCopyTitle());
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setNameFilter(Texts::CopyFileFilter());
        saveDialog_->setDefaultSuffix(QStringLiteral("json"));
    }
    return saveDialog_;
}

QFileDialog* PanelCopies::OpenDialog() {
    if (!openDialog_) {
        openDialog_ = new QFileDialog(&form_, Texts::CompareCopyTitle());
        openDialog_->setFileMode(QFileDialog::ExistingFile);
        openDialog_->setNameFilter(Texts::CopyFileFilter());
    }
    return openDialog_;
}

void PanelCopies::Save(const QString& path) {
    path_ = path;
    form_.AddLog(Texts::CopyReading());
    Read(Action::Save);
}

void PanelCopies::Compare(const QString& path) {
    QString error;
    std::optional<BackupCopy> copy = ReadBackupFile(path, &error);
    if (!copy) {
        Refuse(Texts::CompareNotDone(error));
        return;
    }
    path_ = path;
    copy_ = std::move(copy);
    Read(Action::Compare);
}

void PanelCopies::Restore(bool withFiles) {
    if (!copy_)
        return;
    withFiles_ = withFiles;
    Read(Action::Restore);
}

void PanelCopies::Read(Action action) {
    action_ = action;
    port_ = form_.PortName();
    readingId_ = form_.SubmitJobNow(JobRequest::Refresh());
}

void PanelCopies::Refuse(const QString& text) {
    form_.AddLog(text);
    form_.StatusBar1->showMessage(text);
}

void PanelCopies::OnJobEnded(const JobResult& result) {
    if (!readingId_ || result.id != *readingId_)
        return;
    readingId_.reset();
    // A reading that did not end well has said why in the log already.
    if (result.end != JobEnd::Done)
        return;
    QString error;
    const std::optional<PanelProfile> panel =
        BuildProfile(reading_, port_, QDateTime::currentDateTimeUtc(), &error);
    switch (action_) {
    case Action::Save:
        if (!panel || !WriteProfileFile(*panel, path_, &error))
            Refuse(Texts::CopyNotSaved(error));
        else
            form_.AddLog(Texts::CopySaved(path_));
        return;
    case Action::Compare: {
        if (!panel) {
            Refuse(Texts::CompareNotDone(error));
            return;
        }
        if (diffDialog_)
            diffDialog_->close();
        diffDialog_ = new ProfileDiffDialog(path_, DiffToText(DiffProfiles(*panel, copy_->profile)), &form_);
        connect(diffDialog_, &ProfileDiffDialog::restoreRequested, this, &PanelCopies::Restore);
        diffDialog_->open();
        return;
    }
    case Action::Restore:
        if (!panel)
            Refuse(error);
        else
            RestoreOnto(*panel);
        return;
    }
}

void PanelCopies::RestoreOnto(const PanelProfile& panel) {
    const ContentStore contents(RegisterLayout(form_.Register->dataFolder()).contents);
    const RestorePlan plan = PlanRestore(
        *copy_, panel, [&](const QByteArray& sha) { return contents.Has(sha); },
        RestoreOptions{withFiles_, true});
    // Said before anything is written: the files that will not come back, one by one.
    for (const RestoreGap& gap : plan.gaps)
        form_.AddLog(RestoreGapText(gap));
    if (!plan.constants) {
        Refuse(plan.refusal);
        return;
    }
    std::vector<UploadFile> files;
    for (const RestoreUpload& u : plan.uploads) {
        const std::optional<QByteArray> bytes = contents.Read(u.sha256);
        if (!bytes) {
            Refuse(Texts::RestoreFileNotReadable(u.file.name));
            return;
        }
        files.push_back(UploadFile{UploadPathForStoredName(u.file.name), *bytes, false});
    }
    form_.AddLog(Texts::RestoreStarted(path_));
    if (!files.empty()) {
        form_.AddLog(Texts::RestoreFilesToPut(int(files.size())));
        form_.SubmitJob(JobRequest::Upload(std::move(files)));
    }
    form_.SubmitJob(JobRequest::SaveConstants(*plan.constants));
}
