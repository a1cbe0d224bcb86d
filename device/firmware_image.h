// A firmware image the user chose, as the window and the command line check and name it before it is
// written to a panel or compared with one.
#pragma once

#include <QByteArray>
#include <QString>

// Why the image can be used on no panel, or an empty text. An empty image is one block of filler that
// would overwrite the start of the program; the size limit is the firmware job's own.
QString ImageRefusal(const QString& path, const QByteArray& image);

// Why the file is most likely not a firmware image (its name does not end in ".mts": a plan or another
// file picked by mistake), or an empty text: the window asks, the command line wants --force.
QString ImageDoubt(const QString& path);

// The image's SHA-256 in hexadecimal, all 64 digits.
QString ImageSha256(const QByteArray& image);

// How the log and the reports name the image: its file name, size and the first 12 hex digits of its
// SHA-256, so an engineer can tell which build went into a panel.
QString ImageLabel(const QString& path, const QByteArray& image);
