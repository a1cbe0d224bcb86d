// Errors of files chosen for upload or flashing, raised for the application's error box.
#include "ui/read_file.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

// Throws the text as UTF-8, which TApplication::notify decodes back with fromUtf8. The
// three-argument arg() fills all places in one pass, so a "%1" inside a path stays as it is.
[[noreturn]] void Fail(const QString& what, const QString& path, const QString& reason) {
    throw std::runtime_error(QStringLiteral("%1 \"%2\". %3").arg(what, path, reason).toStdString());
}

} // namespace

void OpenForReading(QFile& file) {
    const QString cannotOpen = QStringLiteral("Не удается открыть файл");
    if (QFileInfo(file.fileName()).isDir())
        Fail(cannotOpen, file.fileName(), QStringLiteral("Это каталог."));
    if (!file.open(QIODevice::ReadOnly))
        Fail(cannotOpen, file.fileName(), file.errorString());
}

QByteArray ReadRest(QFile& file) {
    QByteArray data = file.readAll();
    // readAll() reports no failure itself: only the error state tells a broken read from a short
    // or empty file.
    if (file.error() != QFileDevice::NoError)
        Fail(QStringLiteral("Не удается прочитать файл"), file.fileName(), file.errorString());
    return data;
}
