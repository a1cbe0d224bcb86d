// The program's diagnostic categories: ostrand.port (opening and listing ports, device events, the traffic
// trace), ostrand.link (the conversation: replies ignored, frames sent again) and ostrand.job (jobs and what
// runs around them). Debug output is off unless QT_LOGGING_RULES or EnableDiagnostics() turns it on; it goes
// to stderr, never into the user's log.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPort)
Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcJob)

// Turns on the debug output of all three (a program's -v); QT_LOGGING_RULES still has the last word.
void EnableDiagnostics();
