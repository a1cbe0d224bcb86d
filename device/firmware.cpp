// Splits a firmware image into its 32-byte blocks the way the modem's loader expects them.
#include "device/firmware.h"

#include <algorithm>
#include <cstring>

QString FirmwareTooLargeText() {
    return QStringLiteral("Файл слишком большой!");
}

std::optional<std::vector<ProgramBlock>> BuildProgramBlocks(const QByteArray& image) {
    const qsizetype size = image.size();
    if (size > MaxFirmwareSize)
        return std::nullopt;
    const qsizetype count = std::max<qsizetype>(1, (size + ProgramBlockData - 1) / ProgramBlockData);
    std::vector<ProgramBlock> blocks;
    blocks.reserve(static_cast<std::size_t>(count));
    // One buffer reused from block to block: a short last read leaves the previous block's bytes behind it,
    // and the modem compares whole 32-byte blocks, so the verify pass must carry the same tail.
    ProgramBlock buffer{};
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype offset = i * ProgramBlockData;
        buffer[0] = static_cast<std::uint8_t>(offset & 0xFF);
        buffer[1] = static_cast<std::uint8_t>(offset >> 8);
        buffer[2] = ProgramBlockData;
        const qsizetype n = std::min<qsizetype>(ProgramBlockData, size - offset);
        if (n > 0)
            std::memcpy(buffer.data() + 3, image.constData() + offset, static_cast<std::size_t>(n));
        blocks.push_back(buffer);
    }
    return blocks;
}

bool IsVerifyFailure(ReplyPayload payload) {
    return payload.size() < 3 || payload[2] != 0;
}
