// An upload to the panel's file store: the stored-file header, the type code from the extension, the ring
// extract of intersection files and the AddFile / WriteFileData commands that carry them.
#pragma once

#include "link/command_queue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The header of a stored file. On the link: type code, total size, L, L name bytes, data size (L + 7 bytes).
struct TBlockDescription {
    std::uint16_t TypeCode = 0;
    std::uint16_t TotalSize = 0; // data size + L + 7
    QByteArray Name;             // Windows-1251, odd length 1..255
    std::uint16_t DataSize = 0;

    int WireSize() const { return static_cast<int>(Name.size()) + 7; }
    // The header's wire form, little-endian.
    QByteArray Bytes() const;
};

// Data blocks of WriteFileData carry at most this many bytes.
inline constexpr int FileDataBlockSize = 32;
// Room the store needs beyond header and data.
inline constexpr int UploadSpaceReserve = 20;
// The store's free space travels in 16 bits: no file larger than this can ever be uploaded.
inline constexpr qint64 MaxStoreSize = 65535;

struct UploadKind {
    std::uint16_t TypeCode = 0;
    bool RingExtract = false; // ".K0" / ".K1": the data area in ring order, not the whole file
};

// Type code by the extension of the path's last component (after the last "/", "\" or ":"), upper-cased in
// ASCII only: ".KTS" 0x8000, ".K0"/".K1" 0x5550 with ring extract, ".T2S" 1, ".YP1" 2, anything else 0.
UploadKind UploadKindForPath(const QString& path);

// The stored name in Windows-1251: the full path cut to 255 characters, or, when that is still longer than
// 200, the file name alone cut to 255; an even length gets one space so that L is odd.
QByteArray StoredFileName(const QString& fullPath);

// The path that uploads a file under a stored name as the panel lists it: the name without the space that
// padded it to an odd length, so that its extension gives the same type code again.
QString UploadPathForStoredName(const QString& storedName);

// C bytes (u16 LE at file offset 1029) read from offset 1024 on, wrapping to offset 0 after the file's last
// byte. nullopt for a file too short to hold its count.
std::optional<QByteArray> ExtractRingData(const QByteArray& file);

enum class UploadRefusal {
    urNone,
    urTooLarge,        // header + data + reserve exceeds the free space
    urNameTooLong,     // the header would not fit in one command
    urCrossingDamaged, // an intersection file without its count
};

// The status-bar text of a refusal; empty for urNone.
QString UploadRefusalText(UploadRefusal refusal);

struct FileUpload {
    UploadRefusal Refusal = UploadRefusal::urNone;
    TBlockDescription Header;
    // AddFile with the header, then WriteFileData blocks in file order; empty when refused.
    std::vector<QueuedCommand> Commands;
};

// Everything one upload queues, or the reason it queues nothing. freeSpace is the store's free space as
// last reported.
FileUpload BuildFileUpload(const QString& fullPath, const QByteArray& contents, std::int32_t freeSpace);
