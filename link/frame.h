// The link's one frame format, used in both directions:
// signature 5C 59 54 57, Length (type + payload), Type, payload, checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::array<std::uint8_t, 4> Signature{0x5C, 0x59, 0x54, 0x57};

// A frame is Length + 6 bytes; Length is one byte, so at most 261.
inline constexpr int FrameOverhead = 6;
inline constexpr int MaxFrameSize = 255 + FrameOverhead;
// Smallest frame that carries a Type (Length 1).
inline constexpr int MinTypedFrameSize = 7;
// Where a frame keeps its Length and its Type; the payload follows the Type.
inline constexpr int LengthAt = 4;
inline constexpr int TypeAt = 5;
inline constexpr int PayloadAt = 6;

// A frame seen in place, from its signature on. Its bytes must reach as far as what is asked: the Length
// for length() and size(), the Type for type(), the whole frame for payload().
class FrameView {
public:
    explicit FrameView(const std::uint8_t* frame) : bytes_(frame) {}
    explicit FrameView(const char* frame) : bytes_(reinterpret_cast<const std::uint8_t*>(frame)) {}

    const std::uint8_t* data() const { return bytes_; } // the signature's first byte

    int length() const { return bytes_[LengthAt]; } // Type + payload
    bool typed() const { return length() > 0; }
    int size() const { return length() + FrameOverhead; }
    std::uint8_t type() const { return bytes_[TypeAt]; }
    std::span<const std::uint8_t> payload() const {
        return {bytes_ + PayloadAt, static_cast<std::size_t>(typed() ? length() - 1 : 0)};
    }

private:
    const std::uint8_t* bytes_;
};

// 0xFF minus the byte sum of the first Length + 5 bytes (Length taken from offset 4).
std::uint8_t FrameChecksum(const std::uint8_t* frame);

// True when the byte at offset Length + 5 equals FrameChecksum of the frame.
bool IsFrameValid(const std::uint8_t* frame);

// Writes signature, Length (1 + payload size), type, payload and checksum into out, which must hold
// payload.size() + 7 bytes (Length + FrameOverhead). Returns the frame's size. The payload must not exceed
// 254 bytes.
int BuildFrame(std::uint8_t type, std::span<const std::uint8_t> payload, std::uint8_t* out);
