// Reading a file the user chose for an upload or a firmware image: a regular file only, and never more of
// it than the modem could take, so a device name, a pipe or a huge file cannot hang or exhaust the program.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The error box's text names the file and the system's reason.
class ChosenFileError : public std::runtime_error {
public:
    explicit ChosenFileError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct ChosenFile {
    QByteArray contents; // empty when too large
    bool tooLarge = false;
};

// Reads the whole file when it holds at most `limit` bytes; a larger one is refused as too large without
// being read. Throws ChosenFileError when the file is not a regular file or cannot be opened or read.
ChosenFile ReadChosenFile(const QString& path, qint64 limit);
