// A copy is a panel profile (JSON) of the whole reading the engine's refresh ended with.
#include "ui/panel_copies.h"

#include "service/profile_diff.h"
#include "service/profile_file.h"
#include "service/profile_restore.h"
#include "texts/user_texts.h"
#include "ui/ostrand.h"
#include "ui/profile_diff_dialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QStatusBar>

PanelCopies::PanelCopies(TForm1& form) : QObject(&form), form_(form) {
    connect(form.engine.reports(), &EngineReports::jobEnded, this, &PanelCopies::OnJobEnded);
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
    std::optional<PanelProfile> copy = ReadProfileFile(path, &error);
    if (!copy) {
        Refuse(Texts::CompareNotDone(error));
        return;
    }
    path_ = path;
    copy_ = std::move(copy);
    Read(Action::Compare);
}

void PanelCopies::Restore() {
    if (!copy_)
        return;
    Read(Action::Restore);
}

void PanelCopies::Read(Action action) {
    action_ = action;
    port_ = form_.PortName();
    // A restore is two jobs, a reading and a save: another program must not take the port in between.
    if (action == Action::Restore && !holding_)
        holding_ = form_.engine.Call([port = port_](LinkEngine& e) { return e.session().Hold(port); });
    readingId_ = form_.SubmitJobNow(JobRequest::Refresh());
}

void PanelCopies::ReleasePort() {
    if (!holding_)
        return;
    holding_ = false;
    form_.Post([](LinkSession& s) { s.Release(); });
}

void PanelCopies::Refuse(const QString& text) {
    form_.AddLog(text);
    form_.StatusBar1->showMessage(text);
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
            form_.AddLog(Texts::CopySaved(path_));
        return;
    case Action::Compare: {
        if (!panel) {
            Refuse(Texts::CompareNotDone(error));
            return;
        }
        if (diffDialog_)
            diffDialog_->close();
        diffDialog_ = new ProfileDiffDialog(path_, DiffToText(DiffProfiles(*panel, *copy_)), &form_);
        connect(diffDialog_, &ProfileDiffDialog::restoreRequested, this, &PanelCopies::Restore);
        diffDialog_->open();
        return;
    }
    case Action::Restore: {
        std::optional<ConstantsValues> values;
        if (panel)
            values = RestoredConstants(*copy_, *panel, &error);
        if (!values) {
            ReleasePort();
            Refuse(error);
            return;
        }
        form_.AddLog(Texts::RestoreStarted(path_));
        // Asked for the panel this reading showed, whatever the window shows by the time it runs.
        JobRequest save = JobRequest::SaveConstants(*values);
        save.panel = PanelFingerprint::Of(*result.reading);
        restoreId_ = form_.SubmitJobNow(std::move(save));
        return;
    }
    }
}
