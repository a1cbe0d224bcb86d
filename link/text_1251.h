// Texts on the link (file names, the modem identifier) are single-byte Windows-1251.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

// A character with no Windows-1251 form becomes "?": never dropped, never sent as UTF-8.
QByteArray ToWin1251(const QString& text);
QString FromWin1251(std::span<const std::uint8_t> bytes);
