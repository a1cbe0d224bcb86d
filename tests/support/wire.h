// Frames and block payloads built by hand, byte by byte, independent of the link's own builders, so a
// mistake shared by encoder and decoder cannot hide in the tests.
#pragma once

#include <QByteArray>

#include <cstdint>

inline QByteArray Frame(std::uint8_t type, const QByteArray& payload = {}) {
    QByteArray f = QByteArray::fromHex("5C595457");
    f.append(char(payload.size() + 1)).append(char(type)).append(payload);
    unsigned sum = 0;
    for (char c : f)
        sum += std::uint8_t(c);
    return f.append(char(0xFF - (sum & 0xFF)));
}

// Offset (16-bit, little-endian), count, data: the layout of firmware, constants and file-data blocks.
inline QByteArray Block(int offset, const QByteArray& data) {
    QByteArray p;
    p.append(char(offset & 0xFF)).append(char(offset >> 8)).append(char(data.size()));
    return p + data;
}
