// What one engine's reports put into the register: every complete reading that a reading job showed, and
// every job that changed the panel or tried to (and every verify) with its ending, the readings around it,
// the line's figures, the image, the uploaded files' contents and the backup kept first. Both front ends
// hold one per engine. The register is a record beside the work, never part of it: one that cannot be
// written is said in one line (notWritten) and the job goes on as it would have.
#pragma once

#include "engine/backup_writer.h"
#include "engine/engine_reports.h"
#include "engine/job.h"
#include "register/register_recorder.h"

#include <QHash>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class RegisterFeed final : public QObject {
    Q_OBJECT
public:
    // `port` names the port each job runs on, asked when the job ends. The data folder is DataFolder().
    RegisterFeed(EngineReports* reports, std::function<QString()> port, QObject* parent = nullptr);
    ~RegisterFeed() override;

    // The register's data folder (a team's share, the window's setting); records and backups go there.
    void SetDataFolder(const QString& folder);
    const QString& dataFolder() const { return folder_; }
    QString BackupRoot() const;

    // Every job as it is asked of the engine, in that order: what its result does not carry (the image's
    // file, the contents of the files it uploads).
    void Submitting(const JobRequest& request);
    // The backup the running job kept before changing anything; between jobs, the one the next job
    // follows (a backup the front end keeps itself).
    void BackupWritten(const QString& path);

    // For the backup writer: answers on the engine's thread from the panels this feed has recorded (the
    // backup's reading is the one the job's panel check just confirmed), by the identifier otherwise.
    BackupFilingFor Filing() const;
    // The same, asked of the register on this thread (a backup the front end keeps itself).
    BackupFiling FilingNow(const PanelProfile& profile, const QString& port);

signals:
    // One line for the user when the register could not be written; said again only after a record
    // that went in.
    void notWritten(const QString& line);

private:
    struct Asked {
        JobKind kind = JobKind::Refresh;
        QString imagePath;
        QByteArray image;
        std::vector<UploadFile> files;
    };
    struct Running {
        Asked asked;
        std::optional<PanelProfile> before;
        QString backupPath;
    };
    // What the backup writer on the engine's thread can know: the filings of the states recorded last, and
    // for a state not recorded yet (the engine starts a queued job before its reports of the one before
    // have arrived here) the panel this engine dealt with last and its files' contents by name, type and
    // size, those of the uploads asked of it included.
    struct FilingCache {
        std::mutex mutex;
        QList<QPair<QByteArray, BackupFiling>> byState; // StateHash, newest first
        QString panelKey;
        QHash<QString, QByteArray> contents;
    };

    void OnJobStarted(quint64 id, JobKind kind);
    void OnPanelRead(const PanelReading& reading);
    void OnJobEnded(const JobResult& result);
    JobEvent EventOf(const JobResult& result, Running& running, QString* error);
    void Recorded(const std::optional<QString>& path, const PanelProfile& state, const QString& port,
                  const QString& error);
    std::optional<PanelProfile> ProfileOfReading(const PanelReading& reading, const QString& port);
    QString KnownKey(const PanelProfile& state) const;
    void Fail(const QString& error);

    std::function<QString()> port_;
    QString folder_;
    std::unique_ptr<RegisterRecorder> recorder_;
    std::deque<Asked> asked_;
    std::optional<Running> running_;
    std::optional<PanelProfile> last_; // the panel as last read whole
    QString nextBackup_;
    std::shared_ptr<FilingCache> filings_ = std::make_shared<FilingCache>();
    bool failing_ = false;
};
