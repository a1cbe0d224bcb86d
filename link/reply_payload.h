// The payload of a received reply: the bytes after its Type, valid only during the call that receives it.
#pragma once

#include <cstdint>
#include <span>

// Readers must not go past its end: a reply may be shorter than its layout.
using ReplyPayload = std::span<const std::uint8_t>;
