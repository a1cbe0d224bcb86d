// What an upload adds to the panel's store, as the file list will show it, and what about it is most
// likely a mistake: a file the store holds already, or one whose name gives the panel no type. The window
// asks about these, the command line wants --force.
#pragma once

#include "filestore/file_list.h"
#include "filestore/file_upload.h"

#include <QList>
#include <QStringList>

#include <optional>

// The stored file an upload makes: the name the list shows, its type and its size (header and data).
FileInfo StoredFileOf(const FileUpload& upload);

// Why uploading `path` to a store holding `files` (by index; nullopt: not read) is most likely a mistake;
// empty when it is not. A file the upload refuses anyway gets no doubts: the refusal says enough.
QStringList UploadDoubts(const QString& path, const QByteArray& contents,
                         const QList<std::optional<FileInfo>>& files);
