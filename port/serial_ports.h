// The serial ports the system knows, described by what they are (vendor, product, serial number, stable
// device link), listed without opening any of them.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

struct SerialPortEntry {
    QString name;   // the kernel's name: "ttyUSB0" ("COM5" on Windows)
    QString device; // what opens it: "/dev/ttyUSB0"
    QString
        stablePath;  // a link that names this adapter whatever its number (/dev/serial/by-id/...), or empty
    QString vendor;  // "FTDI"
    QString product; // "FT232R USB UART"
    QString serial;  // the adapter's serial number: "A10K3Z"
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
    bool usb = false; // an adapter on a USB bus

    bool operator==(const SerialPortEntry&) const = default;
};
Q_DECLARE_METATYPE(SerialPortEntry)

// What a list shows: "FTDI FT232R USB UART (A10K3Z) — ttyUSB0"; a port the system tells nothing about
// keeps its plain name.
QString PortLabel(const SerialPortEntry& port);

// The name to store and open: the stable link when there is one, so the same adapter is found again
// whatever number it gets; the device otherwise.
QString PortSettingName(const SerialPortEntry& port);

// The serial ports that come and go (USB adapters, ACM modems, ...), in SortDeviceNames order. The
// built-in UARTs are left out on Linux: the COMn names stand for them.
QList<SerialPortEntry> ListSerialPorts();

// The entry a port name (a setting name, a device path or a link to one) stands for, among `ports`.
std::optional<SerialPortEntry> FindPort(const QList<SerialPortEntry>& ports, const QString& name);
// The same as FindPort(ListSerialPorts(), name), asking udev for that one device rather than for every tty
// (a hundred or more on a PC, tens of milliseconds), where udev is there.
std::optional<SerialPortEntry> FindSerialPort(const QString& name);

// The names a port probe tries, in order: COM1..COM16, then the adapters ListSerialPorts finds that no
// COMn name stands for, each by the name it would be stored under (its stable link when it has one).
QStringList ProbeCandidateNames();
