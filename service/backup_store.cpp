// Writing, listing and rotating backups. Only files named as this store names them are listed or removed,
// so whatever else a user keeps in the folder is safe.
#include "service/backup_store.h"

#include "link/log_categories.h"
#include "texts/user_texts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString Placeholder = QStringLiteral("%none");
const QString TimeFormat = QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'");

const QRegularExpression& BackupName() {
    static const QRegularExpression re(QStringLiteral("^(\\d{8}T\\d{6}\\.\\d{3}Z)(?:-(\\d+))?\\.json$"));
    return re;
}

// Newest last: by the time in the name, then by the number behind it.
bool Older(const QString& a, const QString& b) {
    const QRegularExpressionMatch ma = BackupName().match(a);
    const QRegularExpressionMatch mb = BackupName().match(b);
    if (ma.captured(1) != mb.captured(1))
        return ma.captured(1) < mb.captured(1);
    return ma.captured(2).toInt() < mb.captured(2).toInt();
}

bool NeedsEscape(char32_t c) {
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '%' || c == ':' || c == '*' || c == '?' ||
           c == '"' || c == '<' || c == '>' || c == '|';
}

} // namespace

QString BackupStore::DefaultRoot() {
    // On Linux this is $XDG_DATA_HOME, or ~/.local/share when it is unset.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ostrand/backups");
}

BackupStore::BackupStore(QString root) : root_(std::move(root)) {}

QString BackupStore::FolderName(const QString& identifier) {
    if (identifier.trimmed().isEmpty())
        return Placeholder;
    if (identifier == QLatin1String("."))
        return QStringLiteral("%2E");
    if (identifier == QLatin1String(".."))
        return QStringLiteral("%2E%2E");
    QString name;
    for (const char32_t c : identifier.toUcs4()) {
        if (!NeedsEscape(c)) {
            name += QString::fromUcs4(&c, 1);
            continue;
        }
        for (const char byte : QString::fromUcs4(&c, 1).toUtf8())
            name += QStringLiteral("%%1").arg(std::uint8_t(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return name;
}

QString BackupStore::PanelFolder(const QString& identifier) const {
    return root_ + QLatin1Char('/') + FolderName(identifier);
}

std::optional<QString> BackupStore::Save(const PanelProfile& profile, QString* error) const {
    const QString folder = PanelFolder(profile.identifier());
    if (!QDir().mkpath(folder)) {
        *error = Texts::BackupNotWritten(folder, Texts::BackupFolderNotMade());
        return std::nullopt;
    }
    const QString stem = profile.readAt.toUTC().toString(TimeFormat);
    QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".json");
    for (int n = 2; QFile::exists(path); ++n)
        path = folder + QLatin1Char('/') + stem + QStringLiteral("-%1.json").arg(n);

    QSaveFile file(path);
    const QByteArray bytes = ProfileToBytes(profile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = Texts::BackupNotWritten(path, file.errorString());
        return std::nullopt;
    }

    const QStringList all = Backups(profile.identifier());
    for (qsizetype i = KeepPerPanel; i < all.size(); ++i)
        if (!QFile::remove(all[i]))
            qCWarning(lcJob) << "backup rotation: cannot remove" << all[i];
    return path;
}

QStringList BackupStore::Backups(const QString& identifier) const {
    const QDir dir(PanelFolder(identifier));
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (BackupName().match(name).hasMatch())
            names << name;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return Older(b, a); });
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}
