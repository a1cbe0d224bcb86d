// Reading a file the user chose, with the error box's text naming the file and the system's reason.
#pragma once

#include <QByteArray>
#include <QFile>

// Opens the file for reading; a directory or a file that cannot be opened raises the error.
void OpenForReading(QFile& file);
// The rest of the opened file; a read error raises the error.
QByteArray ReadRest(QFile& file);
