// The backup writer: the engine's reading turned into a profile with the time it was taken, kept in the
// store with the store's rotation.
#include "engine/backup_writer.h"

#include "engine/engine_thread.h"
#include "link/log_categories.h"
#include "service/backup_store.h"
#include "service/panel_profile.h"

#include <QDateTime>

// Builds a profile from a panel reading and saves it before a job changes the panel.
// AskAutomaticBackup marks the request, and the function from MakeBackupWriter does the saving,
// returning an empty text on success or the reason on failure. InstallBackupWriter hands that
// function to the engine and routes the saved path back through the engine's reports.
bool TakesAutomaticBackup(JobKind kind) {
    return kind == JobKind::Flash || kind == JobKind::Erase || kind == JobKind::SaveConstants;
}

void AskAutomaticBackup(JobRequest& request, bool enabled) {
    if (enabled && TakesAutomaticBackup(request.kind))
        request.backupFirst = true;
}

LinkEngine::BackupWriter MakeBackupWriter(const QString& root, std::function<void(const QString&)> written,
                                          BackupFilingFor filing) {
    return [store = BackupStore(root), written = std::move(written),
            filing = std::move(filing)](const PanelReading& reading, const QString& port) -> QString {
        QString error;
        const std::optional<PanelProfile> profile =
            BuildProfile(reading, port, QDateTime::currentDateTimeUtc(), &error);
        if (!profile)
            return error;
        const std::optional<QString> path =
            store.Save(*profile, &error, filing ? filing(*profile, port) : BackupFiling{});
        if (!path)
            return error;
        qCDebug(lcJob) << "backup of" << port << "written to" << *path;
        if (written)
            written(*path);
        return {};
    };
}

void InstallBackupWriter(EngineThread& engine, const QString& root,
                         std::function<void(const QString&)> written, BackupFilingFor filing) {
    EngineReports* reports = engine.reports();
    // Call blocks until the writer is set, so capturing this function's parameters by reference is
    // sound; the inner callback outlives the call and therefore copies `written`.
    engine.Call([&](LinkEngine& e) {
        e.SetBackupWriter(MakeBackupWriter(
            root,
            [&e, reports, written](const QString& path) {
                // Flushing first puts the engine's pending reports into the queue ahead of the
                // path.
                e.FlushReports();
                reports->Post([written, path](EngineReports&) { written(path); });
            },
            std::move(filing)));
    });
}
