// Serial ports and adapters: why a port did not open, adapters appearing and going.
// Every user-visible text has one owner in texts/; code asks for it by meaning and never spells it out.
#pragma once

#include <QString>
#include <QStringList>

namespace Texts {

// The serial port's own failures (the program shows them in its own words instead).
QString PortAlreadyOpen();
QString PortCannotBeOpened();
QString NotComPort();
QString BadPortSettings();

// Ports and adapters.
QString AdapterLabel(const QString& description, const QString& serial,
                     const QString& kernelName); // "FTDI FT232R USB UART (A10K3Z) — ttyUSB0"
QString UsbIds(const QString& vendorId, const QString& productId); // "USB 0403:6001"
QString AdapterNotConnected(const QString& adapter); // "Адаптер не подключен: ..."

// Service tools.
// Why a port did not open, and what usually helps.
QString PortNotFound(const QString& device);
QString PortNoPermission(const QString& device);
QString PortBusy(const QString& device);
QString PortBusyBy(const QString& device, const QString& program, qint64 pid);
QString PortNotSerial(const QString& device);
QString PortRefused(const QString& device);
QString RemedyPortNotFound();
QString RemedyPortPermission(); // the dialout group
QString RemedyPortBusy();
QString RemedyPortBusyBy(const QString& program, qint64 pid);
QString RemedyPortNotSerial();
QString RemedyPortRefused();

} // namespace Texts
