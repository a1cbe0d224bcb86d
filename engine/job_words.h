// A job in the user's words: its name, and what it may have left on the panel when it was cut short. The
// window's exit question and the command line's interruption line say the same.
#pragma once

#include "engine/job.h"

#include <QString>

QString JobName(JobKind kind);
// What an interrupted job may have left: nothing changed, or what to check and repeat.
QString InterruptedState(JobKind kind, bool panelTouched);
// The line that names the panel found and the one expected.
QString PanelMismatchLine(PanelMatch match, const QString& expected, const QString& found);
