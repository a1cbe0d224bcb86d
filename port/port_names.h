// Port names as the user sees them ("COM3") and the devices they open, and the names a port probe tries.
#pragma once

#include <QString>
#include <QStringList>

// Folder that stands in for the serial devices behind "COMn" (tests fill it with links to pseudo-terminals);
// empty restores the system's devices. Process-wide and unguarded: set it before any worker thread starts.
void SetComDeviceFolder(const QString& folder);

// "COMn" (n >= 1) is <folder>/COMn when a folder is set and /dev/ttyS(n-1) otherwise; any other name, and
// every name on Windows, is used unchanged.
QString DeviceForPortName(const QString& name);

// Serial device names or paths ordered by kind (ttyUSB, then ttyACM, then any other kind by name) and then
// by number, so ttyUSB2 comes before ttyUSB10.
QStringList SortDeviceNames(QStringList names);

// The names a port probe tries, in order: COM1..COM16, then on Linux the USB adapters (ttyUSB*, ttyACM*) by
// device path.
QStringList ProbeCandidateNames();
