// The register's folders, and the index named after the folder it indexes so two registers never share it.
#include "register/register_layout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

RegisterLayout::RegisterLayout(const QString& dataFolder)
    : data(QDir::cleanPath(QDir(dataFolder).absolutePath())),
      records(data + QStringLiteral("/register/records")), contents(data + QStringLiteral("/register/files")),
      backups(data + QStringLiteral("/backups")) {
    const QByteArray hash = QCryptographicHash::hash(records.toUtf8(), QCryptographicHash::Sha256).toHex();
    index = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
            QStringLiteral("/ostrand/register-%1.sqlite").arg(QString::fromLatin1(hash.left(16)));
}
