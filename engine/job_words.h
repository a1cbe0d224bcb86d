// A job in the user's words: its name, and what it may have left on the panel when it was cut short. The
// window's exit question and the command line's interruption line say the same.
#pragma once

#include "engine/job.h"

#include <QString>

QString JobName(JobKind kind);
// What an interrupted job may have left: nothing changed, or what to check and repeat.
QString InterruptedState(JobKind kind, bool panelTouched);
// The same for a job that has ended: an upload names the files that may be stored incomplete.
QString InterruptedState(const JobResult& result);
// A job's ending as both front ends tell it: its line and, when the line or the user cut a changing job
// short, what the panel may now hold; a failed firmware verification adds its first differing address and
// what to do.
QString JobEndingLine(const JobResult& result);
// Whether the job is one that changes the panel.
bool ChangesPanel(JobKind kind);
// The line that names the panel found and the one expected.
QString PanelMismatchLine(PanelMatch match, const QString& expected, const QString& found);
