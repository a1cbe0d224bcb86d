// Byte layouts shared by every payload of the link: 16-bit little-endian numbers and the block payload
// (16-bit offset or address, a one-byte count, then the data) of firmware, constants and file data.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

inline std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline void WriteU16(std::uint8_t* out, unsigned value) {
    out[0] = static_cast<std::uint8_t>(value & 0xFF);
    out[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

inline void AppendU16(QByteArray& out, unsigned value) {
    std::uint8_t bytes[2];
    WriteU16(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 2);
}

inline std::span<const std::uint8_t> ByteSpan(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

inline constexpr int BlockHeaderSize = 3;

// Writes offset, count and the data into out (BlockHeaderSize + data.size() bytes); returns that size. The
// count is given apart from the data: a firmware block says 32 even where the image has ended.
inline int WriteBlockPayload(std::uint8_t* out, unsigned offset, std::uint8_t count,
                             std::span<const std::uint8_t> data) {
    WriteU16(out, offset);
    out[2] = count;
    if (!data.empty())
        std::memcpy(out + BlockHeaderSize, data.data(), data.size());
    return BlockHeaderSize + static_cast<int>(data.size());
}

struct BlockView {
    unsigned offset = 0;
    std::span<const std::uint8_t> data; // count bytes
};

// nullopt when the payload is shorter than its header or its count says.
inline std::optional<BlockView> ReadBlockPayload(std::span<const std::uint8_t> payload) {
    if (payload.size() < std::size_t(BlockHeaderSize) ||
        payload.size() < std::size_t(BlockHeaderSize + payload[2]))
        return std::nullopt;
    return BlockView{ReadU16(payload, 0), payload.subspan(BlockHeaderSize, payload[2])};
}
