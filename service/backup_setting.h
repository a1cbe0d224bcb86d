// The switch for automatic backups, kept in the user's own settings store beside the chosen port.
#pragma once

#include <QString>

// The value that holds the switch; a store without it means on.
inline const QString AutoBackupSettingKey = QStringLiteral("AutomaticBackups");

bool AutomaticBackupsEnabled();
void SetAutomaticBackupsEnabled(bool enabled);
// The file behind the store, for tests and for "where is it kept".
QString ServiceSettingsFile();
