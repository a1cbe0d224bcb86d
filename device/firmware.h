// Firmware image blocks (WriteProgram / VerifyProgram) and the verdict of a verify reply.
#pragma once

#include "link/reply_payload.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Offset u16 LE, count (always 32), 32 data bytes.
inline constexpr int ProgramBlockData = 32;
inline constexpr int ProgramBlockSize = 3 + ProgramBlockData;
inline constexpr std::uint8_t ProgramBlockLength = 1 + ProgramBlockSize; // the frame's Length
using ProgramBlock = std::array<std::uint8_t, ProgramBlockSize>;

// Offsets are 16-bit, so an image must stay below 64 KiB.
inline constexpr qsizetype MaxFirmwareSize = 65535;

// Blocks of one pass: one per started 32 bytes, one for an empty image.
constexpr qsizetype ProgramBlockCount(qsizetype imageSize) {
    return imageSize == 0 ? 1 : (imageSize + ProgramBlockData - 1) / ProgramBlockData;
}

// Status-bar text when an image is refused.
QString FirmwareTooLargeText();

// The blocks of one pass, in rising offset order: one per started 32 bytes, one for an empty image. The last
// block's positions behind the image's end repeat what the previous block held there (zero for an image
// shorter than 32 bytes). The verify pass sends the same blocks. nullopt for an image of 64 KiB or more.
std::optional<std::vector<ProgramBlock>> BuildProgramBlocks(const QByteArray& image);

// A VerifyProgram / VerifyConstants reply reports a mismatch by a non-zero byte 2; a reply too short to
// carry that byte cannot confirm anything and counts as failed.
bool IsVerifyFailure(ReplyPayload payload);
