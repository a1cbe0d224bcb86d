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

// 0xFF minus the byte sum of the first Length + 5 bytes (Length taken from offset 4).
std::uint8_t FrameChecksum(const std::uint8_t* frame);

// True when the byte at offset Length + 5 equals FrameChecksum of the frame.
bool IsFrameValid(const std::uint8_t* frame);

// Writes signature, Length (1 + payload size), type, payload and checksum into out, which must hold
// payload.size() + 7 bytes (Length + FrameOverhead). Returns the frame's size. The payload must not exceed
// 254 bytes.
int BuildFrame(std::uint8_t type, std::span<const std::uint8_t> payload, std::uint8_t* out);
