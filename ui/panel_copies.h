// The window's copies of the panel: saving one where the user chooses, comparing the panel with one, and
// writing a copy's constants back. Each first reads the panel (a refresh job) and acts when that job ends;
// a restore holds the port from its reading to the end of its save, so the plan numbers it computed on
// the reading are written to the store they were computed on.
#pragma once

#include "engine/job.h"
#include "service/backup_store.h"
#include "service/panel_profile.h"
#include "ui/profile_diff_dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class EngineThread;
class QFileDialog;
class QWidget;

// What the copies need of the window that shows them.
struct PanelCopiesHost {
    // Asks the engine for a job on the port the window names, as the window asks its own; the job's id.
    std::function<std::uint64_t(JobRequest)> submitJob;
    // The port the window names.
    std::function<QString()> portName;
    // A warning with Yes and No, No the default; true only for Yes.
    std::function<bool(const QString&)> askYesNo;
    // A line for the window's log.
    std::function<void(const QString&)> log;
    // A refusal, in the log and the status bar.
    std::function<void(const QString&)> refuse;
    // The register's folder, where the contents of stored files are kept.
    std::function<QString()> dataFolder;
};

class PanelCopies final : public QObject {
    Q_OBJECT
public:
    // `window` owns the copies and their dialogs; `engine` holds the port between a restore's two jobs.
    PanelCopies(QWidget* window, EngineThread& engine, PanelCopiesHost host);

    // The file dialogs, made on first use and kept with the window.
    QFileDialog* SaveDialog();
    QFileDialog* OpenDialog();
    // The comparison's dialog while it is open.
    ProfileDiffDialog* DiffDialog() const { return diffDialog_; }

    // Reads the panel, then writes its profile to `path`.
    void Save(const QString& path);
    // Reads the copy at `path` (a damaged one is said in the log), then the panel, then shows the
    // differences.
    void Compare(const QString& path);
    // The same with a copy at hand (a register's record): `name` names it in the log and the dialog's title.
    void CompareWith(BackupCopy copy, const QString& name);
    // Reads the panel again, then writes the compared copy's constants with the plans pointed at the files
    // of the same names; a plan's file that is not in the panel refuses it. With `withFiles` the copy's
    // files the panel lacks whose contents the register keeps are uploaded first; every file that stays
    // missing is said in the log before anything is written, and the user is asked whether to go on
    // without them; a plan whose file will not be on the panel asks whether to leave the plans as they are.
    void Restore(bool withFiles = false);
    // Restores `copy` as if it had just been compared.
    void RestoreFrom(BackupCopy copy, const QString& name, bool withFiles);

private:
    enum class Action { Save, Compare, Restore };
    void Read(Action action);
    void OnJobEnded(const JobResult& result);
    void Refuse(const QString& text);
    void ReleasePort();
    void RestoreOnto(const PanelProfile& panel, const PanelFingerprint& read);

    QWidget* window_;
    EngineThread& engine_;
    PanelCopiesHost host_;
    std::optional<std::uint64_t> readingId_;
    std::optional<std::uint64_t> restoreId_; // the restore's save, while it runs on the held port
    bool holding_ = false;
    Action action_ = Action::Save;
    QString path_; // where to save, or the compared copy
    QString port_; // where the reading comes from
    std::optional<BackupCopy> copy_;
    bool withFiles_ = false;
    QPointer<ProfileDiffDialog> diffDialog_;
    QFileDialog* saveDialog_ = nullptr;
    QFileDialog* openDialog_ = nullptr;
};
