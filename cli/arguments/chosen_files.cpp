// Reading the command line's files with the program's refusals.
#include "cli/arguments/chosen_files.h"

#include "cli/usage_error.h"
#include "device/firmware.h"
#include "device/firmware_image.h"
#include "engine/chosen_file.h"
#include "texts/cli_texts.h"

// Reads files chosen by the user whole into memory and turns failures into the command line's own
// exceptions. ReadImage judges the name first, reads through ReadForPanel, then judges the bytes,
// so an image it returns has passed all three steps. AddImageJson describes such an image in a
// report.
QByteArray ReadForPanel(const QString& path, qint64 limit, const QString& tooLargeText) {
    ChosenFile file;
    try {
        file = ReadChosenFile(path, limit);
    } catch (const ChosenFileError& e) {
        throw UsageError(QString::fromStdString(e.what()));
    }
    // No panel could take it, so no port is opened for it.
    if (file.tooLarge)
        throw RefusedFile(QStringLiteral("%1: %2").arg(path, tooLargeText));
    return file.contents;
}

// With force only the doubt about the name is dropped; the size limit and the refusal of the
// contents still hold.
CliImage ReadImage(const QString& path, bool force) {
    if (const QString doubt = ImageDoubt(path); !doubt.isEmpty() && !force)
        throw UsageError(doubt + Texts::ImageForceHint());
    CliImage image{path, ReadForPanel(path, MaxFirmwareSize, FirmwareTooLargeText()), {}};
    if (const QString refusal = ImageRefusal(path, image.bytes); !refusal.isEmpty())
        throw RefusedFile(refusal);
    image.label = ImageLabel(path, image.bytes);
    return image;
}

void AddImageJson(const CliImage& image, QJsonObject& entry) {
    entry.insert(QStringLiteral("image"), image.path);
    entry.insert(QStringLiteral("size"), image.bytes.size());
    entry.insert(QStringLiteral("sha256"), ImageSha256(image.bytes));
}
