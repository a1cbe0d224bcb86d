// Frames and block payloads built by hand, byte by byte, independent of the link's own builders, so a
// mistake shared by encoder and decoder cannot hide in the tests.
#pragma once

#include "link/text_1251.h"

#include <QByteArray>
#include <QString>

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

// The stored file an upload of `path` must leave in the modem: header (type, total size, odd-length
// Windows-1251 name, data size), then the data. Only for paths of at most 200 characters, which go whole.
inline QByteArray StoredFile(std::uint16_t type, const QString& path, const QByteArray& data) {
    QByteArray name = ToWin1251(path);
    if (name.size() % 2 == 0)
        name += ' ';
    const int total = int(data.size() + name.size() + 7);
    QByteArray f;
    f.append(char(type & 0xFF)).append(char(type >> 8));
    f.append(char(total & 0xFF)).append(char(total >> 8));
    f.append(char(name.size())).append(name);
    f.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
    return f + data;
}
