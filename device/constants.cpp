// Field-by-field layout of the modem's constants; the host keeps one buffer and never clears it.
#include "device/constants.h"

#include "link/text_1251.h"
#include "link/wire_bytes.h"
#include "texts/link_texts.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets count from the start of the payload, behind the three header bytes: the identifier's 20
// bytes fill 4 to 23, and plan 2 at 29 is the last of the 30.
constexpr std::size_t IdLengthAt = 3;
constexpr std::size_t IdAt = 4;
constexpr std::size_t CorrectionAt = 24;
constexpr std::size_t TimeZoneAt = 25;
constexpr std::size_t DaylightAt = 27;
constexpr std::size_t Plan1At = 28;
constexpr std::size_t Plan2At = 29;

} // namespace

QStringList DaylightSavingNames() {
    return Texts::DaylightSavingNames();
}

void PrepareConstantsRequest(ConstantsPayload& buffer) {
    // The header alone: address 0, count 27; the constants bytes stay as the buffer holds them.
    WriteBlockPayload(buffer.data(), 0, ConstantsBlockSize, {});
}

void StoreConstants(ConstantsPayload& buffer, const ConstantsValues& values) {
    PrepareConstantsRequest(buffer);
    const QByteArray id = ToWin1251(values.Identifier);
    // The limit counts encoded bytes and keeps the copy off the correction byte: 25 bytes store as
    // length 20 and the first 20.
    const auto n = static_cast<std::size_t>(std::min<qsizetype>(id.size(), ConstantsIdentifierMax));
    buffer[IdLengthAt] = static_cast<std::uint8_t>(n);
    std::memcpy(buffer.data() + IdAt, id.constData(), n);
    // Going through unsigned keeps the two's complement bits of a negative value: -5 is stored as
    // 0xFB and parsed back as -5.
    const auto correction = static_cast<std::uint32_t>(values.Correction);
    const auto zone = static_cast<std::uint32_t>(values.TimeZoneOffset);
    buffer[CorrectionAt] = static_cast<std::uint8_t>(correction & 0xFF);
    WriteU16(buffer.data() + TimeZoneAt, zone);
    buffer[DaylightAt] = static_cast<std::uint8_t>(static_cast<unsigned>(values.DaylightSaving) & 0xFF);
    // A chooser without a selection (-1) becomes 255, the same byte as NoPlan.
    buffer[Plan1At] = static_cast<std::uint8_t>(static_cast<unsigned>(values.Plan1) & 0xFF);
    buffer[Plan2At] = static_cast<std::uint8_t>(static_cast<unsigned>(values.Plan2) & 0xFF);
}

std::optional<ConstantsValues> ParseConstantsReply(ReplyPayload payload) {
    // The size is tested first, so a short reply is refused before its header bytes are read.
    if (payload.size() < std::size_t(ConstantsPayloadSize) || payload[0] != 0 || payload[1] != 0 ||
        payload[2] != ConstantsBlockSize)
        return std::nullopt;
    ConstantsValues v;
    const std::size_t n = std::min<std::size_t>(payload[IdLengthAt], ConstantsIdentifierMax);
    v.Identifier = FromWin1251(payload.subspan(IdAt, n));
    v.Correction = static_cast<std::int8_t>(payload[CorrectionAt]);
    // The signed 16-bit cast restores offsets behind UTC: 0xFFC4 gives -60, not 65476.
    v.TimeZoneOffset = static_cast<std::int16_t>(ReadU16(payload, TimeZoneAt));
    v.DaylightSaving = payload[DaylightAt];
    v.Plan1 = payload[Plan1At];
    v.Plan2 = payload[Plan2At];
    return v;
}
