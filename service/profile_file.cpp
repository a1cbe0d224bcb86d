// Profile files: read with a size limit, written through a temporary file that replaces the old one only
// when complete.
#include "service/profile_file.h"

#include "texts/service_texts.h"
#include "userfile/user_file.h"

#include <QSaveFile>

// Loads a profile or backup from disk and saves a profile back; each failure puts a message in
// *error, so that pointer must not be null. ReadProfileFile is ReadBackupFile with everything but
// the profile dropped. TooLarge is tested ahead of the general read problems because it gets the
// not-a-profile wording instead.
std::optional<BackupCopy> ReadBackupFile(const QString& path, QString* error) {
    const UserFile file = ReadUserFile(path, ProfileFileMaxBytes);
    if (file.problem == UserFile::Problem::TooLarge) {
        *error = Texts::ProfileFileBad(path, Texts::ProfileNotAProfile());
        return std::nullopt;
    }
    if (!file.ok()) {
        *error = UserFileProblemText(path, file, ProfileFileMaxBytes);
        return std::nullopt;
    }
    QString why;
    std::optional<BackupCopy> copy = ParseBackup(file.contents, &why);
    if (!copy)
        *error = Texts::ProfileFileBad(path, why);
    return copy;
}

std::optional<PanelProfile> ReadProfileFile(const QString& path, QString* error) {
    std::optional<BackupCopy> copy = ReadBackupFile(path, error);
    if (!copy)
        return std::nullopt;
    return std::move(copy->profile);
}

bool WriteProfileFile(const PanelProfile& profile, const QString& path, QString* error) {
    QSaveFile file(path);
    const QByteArray bytes = ProfileToBytes(profile);
    // The chain stops at the first failure, so commit(), which puts the new file in place, runs
    // only after every byte was accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = Texts::ProfileNotWritten(path, file.errorString());
        return false;
    }
    return true;
}
