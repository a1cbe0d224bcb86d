// Serial ports as udev describes them (Linux with libudev only): the listing and the device events share it.
#pragma once

#include "port/serial_ports.h"

#include <QByteArrayList>

#include <optional>

struct udev;
struct udev_device;

// The entry for a tty device, or nothing for one that is no serial port of ours: a virtual terminal or
// pseudo-terminal (no parent device), a built-in UART (ttyS*, which the COMn names stand for), or a device
// without a node.
std::optional<SerialPortEntry> SerialPortFromUdev(udev_device* device);

// Every tty device that SerialPortFromUdev takes, from udev's database, unsorted; with `sysnames`, only
// those of these kernel names.
QList<SerialPortEntry> ListUdevSerialPorts(udev* context, const QByteArrayList& sysnames = {});
