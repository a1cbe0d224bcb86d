// The serial ports' diagnostics (listing, device events), for developers: never the user's log.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(ostrandPort)
