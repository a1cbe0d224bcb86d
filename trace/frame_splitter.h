// One direction of the line cut into whole frames and the bytes a receiver skips, by the receive
// scanner's rules, however the bytes were split into chunks.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

class FrameSplitter {
public:
    struct Piece {
        bool frame = false; // false: bytes no frame starts at (noise, a damaged frame)
        QByteArray bytes;
        bool operator==(const Piece&) const = default;
    };

    // Appends one chunk and returns what it decided, in order. Skipped bytes come out as soon as no intact
    // frame can start at them, so they keep the time they arrived at; a frame comes out whole, with its
    // last byte.
    QList<Piece> Feed(const std::uint8_t* data, std::size_t count);
    // The end of the stream: an unfinished frame left over, as skipped bytes.
    QList<Piece> Finish();

    qsizetype pending() const { return pending_.size(); }

private:
    QByteArray pending_;
};
