// The checks before an upload, one set for the window and the command line.
#include "filestore/upload_checks.h"

#include "link/text_1251.h"
#include "texts/link_texts.h"

FileInfo StoredFileOf(const FileUpload& upload) {
    const QByteArray& name = upload.Header.Name;
    FileInfo f;
    f.TypeCode = upload.Header.TypeCode;
    f.Size = upload.Header.TotalSize;
    f.Name = FromWin1251({reinterpret_cast<const std::uint8_t*>(name.constData()), std::size_t(name.size())});
    return f;
}

QStringList UploadDoubts(const QString& path, const QByteArray& contents,
                         const QList<std::optional<FileInfo>>& files) {
    const FileUpload upload = BuildFileUpload(path, contents, MaxStoreSize + UploadSpaceReserve);
    if (upload.Refusal != UploadRefusal::urNone)
        return {};
    QStringList doubts;
    const FileInfo stored = StoredFileOf(upload);
    // The list shows two entries of the same file, and nothing tells the panel's engineers which is meant.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const std::optional<FileInfo>& f = files[i];
        if (f && f->Name == stored.Name && f->TypeCode == stored.TypeCode && f->Size == stored.Size) {
            doubts << Texts::UploadStoredAlready(path, int(i) + 1);
            break;
        }
    }
    // The panel keeps such a file but no program of it reads one.
    if (stored.TypeCode == 0)
        doubts << Texts::UploadTypeUnknown(path);
    return doubts;
}
