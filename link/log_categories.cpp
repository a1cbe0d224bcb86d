// The diagnostic categories, with debug messages off by default: a field engineer's terminal stays quiet
// unless someone asks.
#include "link/log_categories.h"

Q_LOGGING_CATEGORY(lcPort, "ostrand.port", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLink, "ostrand.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcJob, "ostrand.job", QtInfoMsg)

void EnableDiagnostics() {
    // Filter rules are applied before QT_LOGGING_RULES, so the environment can still narrow them.
    QLoggingCategory::setFilterRules(QStringLiteral("ostrand.*.debug=true"));
}
