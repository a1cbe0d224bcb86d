// Port names as the user sees them ("COM3") and the devices they open.
#pragma once

#include <QString>

// On Linux "COMn" (n >= 1) is /dev/ttyS(n-1); any other name, and every name on Windows, is used unchanged.
QString DeviceForPortName(const QString& name);
