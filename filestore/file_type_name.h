// Captions of the stored files' type codes.
#pragma once

#include <QString>

#include <cstdint>

// Stored-file type codes.
inline constexpr std::uint16_t ftTimer2YearPlan = 1;
inline constexpr std::uint16_t ftAsuddYearPlan = 2;
inline constexpr std::uint16_t ftCrossingUpk5 = 0x5550;
inline constexpr std::uint16_t ftProgram = 0x8000;

// The caption of a type code; unknown codes read "Неизвестный тип %Xh".
QString FileTypeName(std::uint16_t code);
