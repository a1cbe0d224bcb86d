// Replies of the file-list refresh (count, one stored file, free space) and the texts of the file table.
#pragma once

#include "link/reply_payload.h"

#include <QString>

#include <cstdint>
#include <optional>

// One stored file as a GetFileInfo reply describes it.
struct FileInfo {
    std::uint8_t Index = 0;
    std::uint16_t TypeCode = 0;
    std::uint16_t Size = 0;
    QString Name;
};

// Index, type code, size and name length take the reply's first 7 bytes; a shorter reply gives nullopt.
// A name whose length byte claims more bytes than arrived is cut to the bytes that did arrive.
std::optional<FileInfo> ParseFileInfoReply(ReplyPayload payload);

// The number of stored files (byte 0); nullopt for an empty reply.
std::optional<std::uint8_t> ParseFileCountReply(ReplyPayload payload);

// The free bytes of the store (unsigned 16-bit); nullopt when fewer than 2 bytes arrived.
std::optional<std::uint16_t> ParseFreeSpaceReply(ReplyPayload payload);

// Cell texts of the file table: the size column and the free-space row.
QString FileSizeText(std::uint16_t size);
QString FreeSpaceText(int freeBytes);
// A stored name as the user sees it: without the space an upload pads an even-length name with
// (StoredFileName), so an odd-length name ending in one space loses it. The stored name stays as it is.
QString ShownFileName(const QString& stored);
