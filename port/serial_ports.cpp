// Listing the serial ports by what they are: from udev's database on Linux when libudev is there, from Qt's
// port information elsewhere (with the stable links found in /dev/serial/by-id on Linux); and the names a
// port probe tries.
#include "port/serial_ports.h"

#include "link/log_categories.h"
#include "port/port_names.h"
#include "texts/port_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

#ifdef OSTRAND_HAVE_LIBUDEV
#include "port/udev_ports.h"

#include <libudev.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// The by-id link that ends at `device`, or empty.
QString StableLinkFor(const QString& device) {
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    const QString target = ResolveDeviceLinks(device);
    for (const QString& link : byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (ResolveDeviceLinks(byId.filePath(link)) == target)
            return byId.filePath(link);
    }
    return {};
}
#endif

QList<SerialPortEntry> ListQtSerialPorts() {
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry port;
        port.name = info.portName();
        port.device = info.systemLocation();
#ifdef Q_OS_LINUX
        if (port.name.startsWith(QLatin1String("ttyS")))
            continue;
        port.stablePath = StableLinkFor(port.device);
#endif
        port.vendor = info.manufacturer().simplified();
        port.product = info.description().simplified();
        port.serial = info.serialNumber().simplified();
        if (info.hasVendorIdentifier())
            port.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            port.productId = info.productIdentifier();
        port.usb = port.vendorId.has_value();
        ports << port;
    }
    return ports;
}

QString HexId(quint16 id) {
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

} // namespace

QString PortLabel(const SerialPortEntry& port) {
    QString what = port.product;
    // "Prolific" + "Prolific USB-Serial" would say it twice.
    if (!port.vendor.isEmpty() && !what.startsWith(port.vendor, Qt::CaseInsensitive))
        what = what.isEmpty() ? port.vendor : port.vendor + u' ' + what;
    if (what.isEmpty() && port.vendorId && port.productId)
        what = Texts::UsbIds(HexId(*port.vendorId), HexId(*port.productId));
    if (what.isEmpty())
        return port.name;
    return Texts::AdapterLabel(what, port.serial, port.name);
}

QString PortSettingName(const SerialPortEntry& port) {
    return port.stablePath.isEmpty() ? port.device : port.stablePath;
}

QList<SerialPortEntry> ListSerialPorts() {
    QList<SerialPortEntry> ports;
#ifdef OSTRAND_HAVE_LIBUDEV
    if (udev* context = udev_new()) {
        ports = ListUdevSerialPorts(context);
        udev_unref(context);
    } else {
        qCDebug(lcPort) << "udev is not available; listing the ports Qt knows";
        ports = ListQtSerialPorts();
    }
#else
    ports = ListQtSerialPorts();
#endif
    QStringList devices;
    for (const SerialPortEntry& port : ports)
        devices << port.device;
    devices = SortDeviceNames(devices);
    std::sort(ports.begin(), ports.end(), [&devices](const SerialPortEntry& a, const SerialPortEntry& b) {
        return devices.indexOf(a.device) < devices.indexOf(b.device);
    });
    return ports;
}

std::optional<SerialPortEntry> FindPort(const QList<SerialPortEntry>& ports, const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    for (const SerialPortEntry& port : ports) {
        if (name == port.stablePath || name == port.device)
            return port;
    }
    // Any other link to the same device (a by-path link, a link of the user's own).
    const QString device = ResolveDeviceLinks(DeviceForPortName(name));
    for (const SerialPortEntry& port : ports) {
        if (ResolveDeviceLinks(port.device) == device)
            return port;
    }
    return std::nullopt;
}

std::optional<SerialPortEntry> FindSerialPort(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
#ifdef OSTRAND_HAVE_LIBUDEV
    // A tty's node is named after its device: only a device named as one of the steps from the name to
    // the device it leads to can be the one. A name that leads nowhere (a link udev knows but the folder
    // lacks) is looked for in the whole list, as udev's links are.
    const QStringList chain = DeviceLinkChain(DeviceForPortName(name));
    if (QFileInfo::exists(chain.constLast())) {
        if (udev* context = udev_new()) {
            QByteArrayList sysnames;
            for (const QString& step : chain)
                sysnames << step.mid(step.lastIndexOf(u'/') + 1).toUtf8();
            const QList<SerialPortEntry> ports = ListUdevSerialPorts(context, sysnames);
            udev_unref(context);
            return FindPort(ports, name);
        }
    }
#endif
    return FindPort(ListSerialPorts(), name);
}

QStringList ProbeCandidateNames() {
    QStringList names;
    for (int n = 1; n <= 16; ++n)
        names << QStringLiteral("COM%1").arg(n);
    for (const SerialPortEntry& port : ListSerialPorts()) {
        const QString name = PortSettingName(port);
        if (!names.contains(name))
            names << name;
    }
    return names;
}
