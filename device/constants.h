// The modem's constants: the 30-byte payload of ReadConstants / WriteConstants / VerifyConstants and the
// panel values it carries.
#pragma once

#include "link/reply_payload.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// Address u16 (0), count (27), then the 27-byte ConstantsBlock: identifier length, 20 identifier bytes,
// correction s8, time-zone offset s16, daylight-saving u8, annual plan 1 u8, annual plan 2 u8.
inline constexpr int ConstantsBlockSize = 27;
inline constexpr int ConstantsPayloadSize = 3 + ConstantsBlockSize;
inline constexpr std::uint8_t ConstantsLength = 1 + ConstantsPayloadSize; // the frame's Length
inline constexpr int ConstantsIdentifierMax = 20;
using ConstantsPayload = std::array<std::uint8_t, ConstantsPayloadSize>;

// The plan byte of "no annual plan": a plan is otherwise the 0-based index of its file in the store.
inline constexpr int NoPlan = 255;
// The store holds at most this many files: the file count is one byte.
inline constexpr int MaxFiles = 255;

// The daylight-saving modes in the order of their codes (the chooser's item indexes): "Нет", "Есть
// (стандартный)".
QStringList DaylightSavingNames();

// The constants panel's values; item indexes are -1 for a chooser without a selection.
struct ConstantsValues {
    QString Identifier;
    std::int32_t Correction = 0;     // ppm
    std::int32_t TimeZoneOffset = 0; // minutes ahead of UTC
    int DaylightSaving = 0;
    int Plan1 = 0;
    int Plan2 = 0;

    bool operator==(const ConstantsValues&) const = default;
};

// A read request: only address and count are set; the constants bytes go out as the buffer holds them.
void PrepareConstantsRequest(ConstantsPayload& buffer);

// Writes the panel into the buffer, each value cut to its field's low bits. Only the first n identifier
// bytes (n = min(length, 20)) are written; the bytes behind them keep what earlier saves left.
void StoreConstants(ConstantsPayload& buffer, const ConstantsValues& values);

// A ReadConstants reply, taken only with at least 30 bytes, address 0 and count 27. An identifier length
// above 20 is cut to 20; indexes are read unsigned (0..255).
std::optional<ConstantsValues> ParseConstantsReply(ReplyPayload payload);
