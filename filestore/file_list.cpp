// Replies of the file-list refresh, read strictly within the bytes that arrived.
#include "filestore/file_list.h"

#include "link/text_1251.h"
#include "link/wire_bytes.h"
#include "texts/link_texts.h"

#include <algorithm>

// Turns the raw bytes of a reply into optional values, checking the length before each read so
// that a short reply gives nullopt, and turns sizes and stored names into table text, with no
// state kept between calls.
std::optional<FileInfo> ParseFileInfoReply(ReplyPayload payload) {
    constexpr std::size_t fixedBytes = 7;
    if (payload.size() < fixedBytes)
        return std::nullopt;
    FileInfo info;
    info.Index = payload[0];
    info.TypeCode = ReadU16(payload, 2);
    info.Size = ReadU16(payload, 4);
    const std::size_t claimed = payload[6];
    // The subtraction cannot wrap, since shorter payloads have already returned: 10 bytes with a
    // claimed length of 5 give a 3-byte name.
    const std::size_t available = std::min(claimed, payload.size() - fixedBytes);
    info.Name = FromWin1251(payload.subspan(fixedBytes, available));
    return info;
}

std::optional<std::uint8_t> ParseFileCountReply(ReplyPayload payload) {
    if (payload.empty())
        return std::nullopt;
    return payload[0];
}

std::optional<std::uint16_t> ParseFreeSpaceReply(ReplyPayload payload) {
    if (payload.size() < 2)
        return std::nullopt;
    return ReadU16(payload, 0);
}

QString FileSizeText(std::uint16_t size) {
    return Texts::FileSize(size);
}

QString FreeSpaceText(int freeBytes) {
    return Texts::FreeSpaceRow(freeBytes);
}

QString ShownFileName(const QString& stored) {
    // Padding makes a length odd, so a space that ends an even-length name belongs to it and
    // stays.
    if (stored.size() % 2 == 1 && stored.endsWith(QLatin1Char(' ')))
        return stored.chopped(1);
    return stored;
}
