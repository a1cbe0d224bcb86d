// Automatic backups: the jobs that keep the panel's profile before they change it, and the engine's writer
// that builds that profile from the job's first reading and saves it in the backup store.
#pragma once

#include "engine/job.h"
#include "engine/link_engine.h"
#include "service/backup_store.h"

class EngineThread;

#include <QString>

#include <functional>

// Firmware writes, erasing and constants saves: what a wrong file or a slip can take from a panel.
bool TakesAutomaticBackup(JobKind kind);
// Asks the job for a backup first when it takes one and automatic backups are `enabled`.
void AskAutomaticBackup(JobRequest& request, bool enabled);

// Where a backup of this reading goes (the register's panel key) and the contents it can list; asked on the
// engine's thread, so it must answer from what it already knows. Without one, backups are filed under the
// panel's identifier.
using BackupFilingFor = std::function<BackupFiling(const PanelProfile& profile, const QString& port)>;

// A writer for LinkEngine::SetBackupWriter that saves into the store at `root`; `written` is told the path
// of every backup kept, on the engine's thread. A reading that is not complete, or a store that cannot be
// written, gives the reason in the user's words, which stops the job before the panel is touched.
LinkEngine::BackupWriter MakeBackupWriter(const QString& root,
                                          std::function<void(const QString& path)> written = {},
                                          BackupFilingFor filing = {});

// Installs such a writer on the engine, on its thread. Each backup's path reaches `written` on the front
// end's thread as one of the engine's reports, after every report before it (the reading's log lines first).
void InstallBackupWriter(EngineThread& engine, const QString& root,
                         std::function<void(const QString& path)> written, BackupFilingFor filing = {});
