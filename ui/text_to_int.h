// The one text-to-integer rule of the panel's number boxes: decimal or hexadecimal, 0 for anything else.
#pragma once

#include <QString>

#include <cstdint>

// Leading blanks, one optional sign, then decimal digits or hexadecimal digits after "$", "x", "X", "0x"
// or "0X", and nothing after them. Hexadecimal is a 32-bit pattern ("$FFFFFFFF" is -1) that a sign
// negates ("-$10" is -16). Empty text, a sign alone, any other character, more than 8 significant
// hexadecimal digits or a decimal value outside the 32-bit signed range gives 0.
std::int32_t TextToInt(const QString& text);
