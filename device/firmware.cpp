// Splits a firmware image into its 32-byte blocks the way the modem's loader expects them.
#include "device/firmware.h"

#include "link/wire_bytes.h"
#include "texts/link_texts.h"

#include <algorithm>
#include <cstring>

QString FirmwareTooLargeText() {
    return Texts::FirmwareTooLarge();
}

std::optional<std::vector<ProgramBlock>> BuildProgramBlocks(const QByteArray& image) {
    const qsizetype size = image.size();
    if (size > MaxFirmwareSize)
        return std::nullopt;
    const qsizetype count = ProgramBlockCount(size);
    std::vector<ProgramBlock> blocks;
    blocks.reserve(static_cast<std::size_t>(count));
    // One buffer reused from block to block: a short last read leaves the previous block's bytes behind it,
    // and the modem compares whole 32-byte blocks, so the verify pass must carry the same tail.
    ProgramBlock buffer{};
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype offset = i * ProgramBlockData;
        // The count says 32 in the last block too; only the image's remaining bytes are written over.
        const auto n = static_cast<std::size_t>(
            std::max<qsizetype>(0, std::min<qsizetype>(ProgramBlockData, size - offset)));
        WriteBlockPayload(buffer.data(), static_cast<unsigned>(offset), ProgramBlockData,
                          {reinterpret_cast<const std::uint8_t*>(image.constData()) + offset, n});
        blocks.push_back(buffer);
    }
    return blocks;
}

bool IsVerifyFailure(ReplyPayload payload) {
    return payload.size() < 3 || payload[2] != 0;
}
