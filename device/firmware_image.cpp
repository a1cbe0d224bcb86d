// The checks and the name of a chosen firmware image.
#include "device/firmware_image.h"

#include "texts/link_texts.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

// Enough digits to tell builds apart at a glance, as short commit names do.
constexpr int LabelHashDigits = 12;

} // namespace

QString ImageRefusal(const QString& path, const QByteArray& image) {
    return image.isEmpty() ? Texts::ImageEmpty(path) : QString();
}

QString ImageDoubt(const QString& path) {
    return path.endsWith(QLatin1String(".mts"), Qt::CaseInsensitive) ? QString() : Texts::ImageNotMts(path);
}

QString ImageSha256(const QByteArray& image) {
    return QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
}

QString ImageLabel(const QString& path, const QByteArray& image) {
    return Texts::ImageLabel(QFileInfo(path).fileName(), image.size(),
                             ImageSha256(image).left(LabelHashDigits));
}
