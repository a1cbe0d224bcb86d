// Debug output is off unless -v or QT_LOGGING_RULES asks, as for the other ostrand.* categories.
#include "register/register_log.h"

Q_LOGGING_CATEGORY(lcRegister, "ostrand.register", QtInfoMsg)
