// The window's switches for the jobs that change a panel (automatic backups, plans that follow their
// files), kept in the user's own settings store beside the chosen port.
#pragma once

#include <QString>

// The values that hold the switches; a store without one means on.
inline const QString AutoBackupSettingKey = QStringLiteral("AutomaticBackups");
inline const QString PlansFollowSettingKey = QStringLiteral("PlansFollowFiles");

bool AutomaticBackupsEnabled();
void SetAutomaticBackupsEnabled(bool enabled);
// Off: a job that moves files leaves the annual plans' numbers as the panel holds them.
bool PlansFollowFilesEnabled();
void SetPlansFollowFilesEnabled(bool enabled);
// The data folder chosen in the window (the register and the backups, maybe a team's share); empty: the
// default. OSTRAND_DATA_DIR comes before it (DataFolder()).
inline const QString DataFolderSettingKey = QStringLiteral("DataFolder");
QString ChosenDataFolder();
void SetChosenDataFolder(const QString& folder);
// The file behind the store, for tests and for "where is it kept".
QString ServiceSettingsFile();
