// A panel profile as a file the user names: read and checked, or written whole (never half a file).
#pragma once

#include "service/backup_store.h"
#include "service/panel_profile.h"

#include <QString>

#include <optional>

// A profile is a few kilobytes; anything far larger is not one, and is not read into memory.
inline constexpr qint64 ProfileFileMaxBytes = 1 << 20;

// nullopt with the reason in the user's words (naming the file) when it cannot be read or is no profile.
std::optional<PanelProfile> ReadProfileFile(const QString& path, QString* error);
// The same, with the contents a backup lists for its stored files (none for a profile saved by hand).
std::optional<BackupCopy> ReadBackupFile(const QString& path, QString* error);
// False with the reason in the user's words when the file cannot be written.
bool WriteProfileFile(const PanelProfile& profile, const QString& path, QString* error);
