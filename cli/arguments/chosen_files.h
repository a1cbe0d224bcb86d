// Files named on the command line or in a workshop plan, read before any port is opened: a file that
// cannot be read is a usage error, one that no panel could take is refused.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The whole file when it holds at most `limit` bytes. Throws UsageError when it cannot be read, and
// RefusedFile ("PATH: tooLargeText") when it is larger.
QByteArray ReadForPanel(const QString& path, qint64 limit, const QString& tooLargeText);

struct CliImage {
    QString path;
    QByteArray bytes;
    QString label; // name, size and hash, as the reports name the image
};

// The image as a command's JSON names it: its path, size and SHA-256.
void AddImageJson(const CliImage& image, QJsonObject& entry);

// A firmware image for flash, verify or a workshop plan. Throws as ReadForPanel does, RefusedFile for an
// empty image, and UsageError for a name that is not an image's unless `force`.
CliImage ReadImage(const QString& path, bool force);
