// A panel's profile: one complete reading of a panel (identifier, constants, stored files, free space), with
// the port and the UTC time it was read at, as a versioned JSON document. Backups and comparisons use it.
//
//   {
//     "format": "ostrand-panel-profile", "version": 1,
//     "identifier": "PANEL-7", "port": "/dev/ttyUSB0", "read_at": "2026-12-15T10:00:00.000Z",
//     "constants": {"correction": -5, "tz_offset": 180, "daylight": 1,
//                   "plan1": {"number": 2, "name": "ZIMA.K0"}, "plan2": {"number": null, "name": null}},
//     "files": [{"number": 1, "name": "ZIMA.K0", "type": 1, "size": 1234}, ...],
//     "free": 9000
//   }
//
// Files are numbered from 1 as the window's table shows them. A plan names its file by number and by name;
// a number past the stored files has no name, and no plan (255 on the panel) is null for both.
#pragma once

#include "device/constants.h"
#include "filestore/file_list.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct ProfileFile {
    int number = 0; // 1-based
    QString name;
    int type = 0;
    int size = 0;

    bool operator==(const ProfileFile&) const = default;
};

// A plan follows its file by name: the first stored file of that name, or nullptr.
const ProfileFile* FindFileByName(const QList<ProfileFile>& files, const QString& name);

// A plan as a file number and, where that file is stored, its name.
struct ProfilePlan {
    std::optional<int> number; // nullopt: no plan
    std::optional<QString> name;

    bool operator==(const ProfilePlan&) const = default;
};

struct PanelProfile {
    static constexpr int FormatVersion = 1;

    QString port;
    QDateTime readAt;          // UTC
    ConstantsValues constants; // the plans as the panel keeps them: file indexes, 255 for none
    QList<ProfileFile> files;  // in the store's order
    int freeBytes = 0;

    const QString& identifier() const { return constants.Identifier; }
    // Plan 1 or 2 as a number and a name, from the constants and this profile's own files.
    ProfilePlan Plan(int which) const;
};

// What a refresh read; a file whose reply could not be read has no info.
struct PanelReading {
    QList<std::optional<FileInfo>> files;
    std::optional<int> freeBytes;
    std::optional<ConstantsValues> constants;
};

// A profile of a panel read in full; nullopt with the reason (the user's words) when something was not read.
std::optional<PanelProfile> BuildProfile(const PanelReading& reading, const QString& port,
                                         const QDateTime& readAt, QString* error);

QJsonObject ProfileToJson(const PanelProfile& profile);
QByteArray ProfileToBytes(const PanelProfile& profile);
// nullopt with the reason in the user's words for a file that is no profile, of another version, or damaged.
std::optional<PanelProfile> ParseProfile(const QByteArray& bytes, QString* error);
// The same checks on a profile already parsed as JSON (one embedded in another document).
std::optional<PanelProfile> ProfileFromJson(const QJsonObject& root, QString* error);
