// The port the window's jobs open, while the program runs: the one run-time copy of its name. LoadSettings
// fills it from the store, the settings dialog shows it and hands back the user's edit, SaveSettings stores
// it, and every job takes the name it holds when the job is asked for.
#pragma once

#include <QString>

class PortChoice {
public:
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

private:
    QString name_; // empty until a stored name is loaded or one is chosen: the first open then fails
};
