// A register's record as a backup the window can compare the panel with and restore from: the panel as the
// record saw it, with the contents of its stored files where the register knows them.
#pragma once

#include "register/register_index.h"
#include "service/backup_store.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

// The contents of `files` by the uploads to their panel, newest first: a file's contents are those of the
// newest upload of its name, when that upload's type and size agree and `kept` says the contents are whole
// in the content store. An older upload of the name never stands in: the newest is what the panel holds.
QList<std::optional<QByteArray>> KnownContents(const QList<ProfileFile>& files,
                                               const QList<UploadedFile>& uploadsNewestFirst,
                                               const std::function<bool(const QByteArray& sha256)>& kept);

// The state record `at` of a panel's history (oldest first) holds, with the contents known from the uploads
// recorded up to it (later uploads may have replaced a file of the same name); nullopt when the record
// holds no state of the panel.
std::optional<BackupCopy> CopyOfRecord(const QList<IndexedRecord>& history, qsizetype at,
                                       const std::function<bool(const QByteArray& sha256)>& kept);
