// The store of the chosen serial port, shared by the window and command-line tools (no widgets): the one
// place that decides what a stored value means and how a failed write is undone.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The value that holds the port name.
inline const QString PortSettingKey = QStringLiteral("ComPort");

// The current user's own store (Velmora/Ostrand) and nothing else: a system-wide or organisation-wide
// store (under $XDG_CONFIG_DIRS, or HKLM on Windows) never supplies a port the user did not choose.
std::unique_ptr<QSettings> OpenPortSettings();

// What the store holds for the port. Each front end words a wrong type in its own error style, so this
// is a value to look at rather than an exception to translate.
struct StoredPort {
    enum class State {
        Absent,    // no value, or a store that cannot be read
        Name,      // a name, exactly as written (the empty one included)
        WrongType, // a value that is not a string: a list or a point written by hand
    };
    State state = State::Absent;
    QString name;
};
StoredPort ReadStoredPort();

// Stores the name, the empty one included. False when the store cannot be written; the store then reads as
// it did before.
bool StorePortName(const QString& name);

// The store's file, for a message about it.
QString PortStoreFile();
