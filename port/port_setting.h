// The store of the chosen serial port, shared by the window and command-line tools (no widgets).
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The value that holds the port name.
inline const QString PortSettingKey = QStringLiteral("ComPort");

// The current user's own store (Velmora/Ostrand) and nothing else: a system-wide or organisation-wide
// store (under $XDG_CONFIG_DIRS, or HKLM on Windows) never supplies a port the user did not choose.
std::unique_ptr<QSettings> OpenPortSettings();
