// Frame checksum and frame assembly.
#include "link/frame.h"

#include <cassert>
#include <cstring>

std::uint8_t FrameChecksum(const std::uint8_t* frame) {
    const int covered = FrameView(frame).size() - 1;
    unsigned sum = 0;
    for (int i = 0; i < covered; ++i)
        sum += frame[i];
    // Type 0x02 without payload sums to 0x163, giving 0xFF - 0x63 = 0x9C.
    return static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
}

// Length comes from the frame itself, so all Length + 6 bytes must already be readable.
bool IsFrameValid(const std::uint8_t* frame) {
    return frame[FrameView(frame).size() - 1] == FrameChecksum(frame);
}

int BuildFrame(std::uint8_t type, std::span<const std::uint8_t> payload, std::uint8_t* out) {
    assert(payload.size() <= 254);
    std::memcpy(out, Signature.data(), Signature.size());
    out[LengthAt] = static_cast<std::uint8_t>(payload.size() + 1);
    out[TypeAt] = type;
    // An empty span may hold null, which memcpy must not get even for zero bytes.
    if (!payload.empty())
        std::memcpy(out + PayloadAt, payload.data(), payload.size());
    const int size = FrameView(out).size();
    // Written last, since the sum covers every byte before it.
    out[size - 1] = FrameChecksum(out);
    return size;
}
