// Restoring a panel from a backup, files and all: what can be put back, worked out before anything is
// written. The constants always (their annual plans pointed at their files by name); on request the files
// of the backup that the panel no longer holds and whose contents are kept, in the backup's order; and,
// file by file, what cannot be put back and why. The engine carries the plan out (uploads first, under the
// stored names, then the constants).
#pragma once

#include "device/constants.h"
#include "service/backup_store.h"
#include "service/panel_profile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct RestoreOptions {
    bool files = false; // put back the missing files whose contents are kept
    bool plans = true;  // false: leave the annual plans as the panel has them now
};

struct RestoreUpload {
    ProfileFile file;  // as the backup lists it; its name is the name to upload under
    QByteArray sha256; // the contents to read from the content store
};

struct RestoreGap {
    enum class Why {
        NotAsked,       // files were not asked for
        ContentUnknown, // the backup does not know its contents
        ContentMissing, // known, but not in the content store (or damaged there)
        NoRoom,         // the panel's free space or its 255 places do not take it after the files before it
        OtherVersion,   // the panel holds a file of this name of another type or size; it is left alone
    };
    ProfileFile file;
    Why why = Why::NotAsked;
};

struct RestorePlan {
    // The constants to write; nullopt when the restore is refused (`refusal` says why in the user's words):
    // a plan's file that will not be on the panel, unless the plans are left alone.
    std::optional<ConstantsValues> constants;
    QString refusal;
    QList<RestoreUpload> uploads;
    QList<RestoreGap> gaps;      // every file of the backup missing from the panel that stays missing
    bool plansLeftAlone = false; // the plans are written as the panel has them now
};

// `kept` tells whether the content store holds whole contents of a SHA-256.
RestorePlan PlanRestore(const BackupCopy& backup, const PanelProfile& now,
                        const std::function<bool(const QByteArray& sha256)>& kept,
                        const RestoreOptions& options);

// A file that will not be put back, in the user's words (one line, said before anything is written).
QString RestoreGapText(const RestoreGap& gap);
