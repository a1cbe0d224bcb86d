// Port names as the user sees them ("COM3") and the devices they open, and the names a port probe tries.
#pragma once

#include <QString>
#include <QStringList>

// Folder that stands in for the serial devices behind "COMn" (tests fill it with links to pseudo-terminals);
// empty restores the system's devices. Process-wide and unguarded: set it before any worker thread starts.
void SetComDeviceFolder(const QString& folder);

// "COMn" (n >= 1) is <folder>/COMn when a folder is set and /dev/ttyS(n-1) otherwise. A bare name without a
// slash ("ttyUSB0", as the kernel and the adapter's label give it) is the device of that name under /dev/,
// unless /dev/ has none and the current folder has the name. Any other name, and every name on Windows, is
// used unchanged.
QString DeviceForPortName(const QString& name);

// Whether two port names open one device: a by-id link and the kernel name, any symlink and its target,
// "COM3" and what it stands for. On Unix the names' devices are compared by device number (any other file
// by its inode), names of nothing by the path their links lead to; on Windows "COM3" and "\\.\com3" are
// one port.
bool SamePortDevice(const QString& a, const QString& b);

// Serial device names or paths ordered by kind (ttyUSB, then ttyACM, then any other kind by name) and then
// by number, so ttyUSB2 comes before ttyUSB10.
QStringList SortDeviceNames(QStringList names);

// The device a path ends at once its links are followed ("/dev/serial/by-id/usb-...-port0" ->
// "/dev/ttyUSB0"): two names of one device give one path, so they lock it under one name. Links in the
// folders above are left as they are; udev's device links sit in plain folders. Unchanged on Windows.
QString ResolveDeviceLinks(const QString& path);
// Every path on the way there, `path` (made absolute) first and that device last.
QStringList DeviceLinkChain(const QString& path);

// For a stored name that is an adapter's stable link while no such adapter is plugged in: which adapter is
// expected ("Адаптер не подключен: FTDI FT232R USB UART A10K3Z"), for the status bar. Empty otherwise.
QString MissingAdapterText(const QString& storedName);
