// The logging category of the serial ports.
#include "port/port_log.h"

Q_LOGGING_CATEGORY(ostrandPort, "ostrand.port", QtWarningMsg)
