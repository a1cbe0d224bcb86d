// Contents are named by their hash, so two PCs keeping the same file write the same bytes under the same
// name: whoever comes second finds it there. A file that does not hash to its name is damaged and is
// replaced by the right bytes.
#include "register/content_store.h"

#include "register/register_log.h"
#include "service/new_file.h"
#include "texts/register_texts.h"
#include "texts/service_texts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

ContentStore::ContentStore(QString folder) : folder_(std::move(folder)) {}

QByteArray ContentStore::Sha256(const QByteArray& contents) {
    return QCryptographicHash::hash(contents, QCryptographicHash::Sha256);
}

QString ContentStore::PathOf(const QByteArray& sha256) const {
    const QString hex = QString::fromLatin1(sha256.toHex());
    return folder_ + QLatin1Char('/') + hex.left(2) + QLatin1Char('/') + hex;
}

std::optional<QByteArray> ContentStore::Read(const QByteArray& sha256) const {
    if (sha256.size() != 32)
        return std::nullopt;
    QFile file(PathOf(sha256));
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxBytes)
        return std::nullopt;
    const QByteArray contents = file.readAll();
    if (Sha256(contents) != sha256) {
        qCDebug(lcRegister) << "kept contents damaged:" << file.fileName();
        return std::nullopt;
    }
    return contents;
}

std::optional<QByteArray> ContentStore::Keep(const QByteArray& contents, QString* error) const {
    if (contents.size() > MaxBytes) {
        *error = Texts::ContentTooLarge(contents.size());
        return std::nullopt;
    }
    const QByteArray sha = Sha256(contents);
    if (Has(sha))
        return sha;
    const QString path = PathOf(sha);
    if (!QDir().mkpath(QFileInfo(path).path())) {
        *error = Texts::BackupNotWritten(QFileInfo(path).path(), Texts::BackupFolderNotMade());
        return std::nullopt;
    }
    if (QFile::exists(path))
        QFile::remove(path); // damaged: Has() read it and found other contents
    const std::optional<QString> written =
        WriteNewFile([&](int attempt) { return attempt == 0 ? path : QString(); }, contents, error);
    // Another writer may have put the same contents there a moment before.
    if (!written && !Has(sha))
        return std::nullopt;
    return sha;
}
