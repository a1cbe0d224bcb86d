// Profile files: read with a size limit, written through a temporary file that replaces the old one only
// when complete.
#include "service/profile_file.h"

#include "texts/user_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::optional<PanelProfile> ReadProfileFile(const QString& path, QString* error) {
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        *error = Texts::CannotOpenFile(path, Texts::IsDirectory());
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = Texts::CannotOpenFile(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(ProfileFileMaxBytes + 1);
    if (bytes.size() > ProfileFileMaxBytes) {
        *error = Texts::ProfileFileBad(path, Texts::ProfileNotAProfile());
        return std::nullopt;
    }
    QString why;
    std::optional<PanelProfile> profile = ParseProfile(bytes, &why);
    if (!profile)
        *error = Texts::ProfileFileBad(path, why);
    return profile;
}

bool WriteProfileFile(const PanelProfile& profile, const QString& path, QString* error) {
    QSaveFile file(path);
    const QByteArray bytes = ProfileToBytes(profile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = Texts::ProfileNotWritten(path, file.errorString());
        return false;
    }
    return true;
}
