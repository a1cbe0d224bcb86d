// Reading a serial port's description from udev: the properties its rules gave the tty device (ID_VENDOR_ENC,
// ID_MODEL_ENC, ID_SERIAL_SHORT, DEVLINKS, ...), else the attributes of the USB device above it.
#include "port/udev_ports.h"

#include <QStringList>

#include <libudev.h>

namespace {

// A property the device lacks gives an empty string, which is what makes the callers below move on
// to their next source.
QString Property(udev_device* device, const char* key) {
    const char* value = udev_device_get_property_value(device, key);
    return value ? QString::fromUtf8(value) : QString();
}

// `device` may be null: a port with no USB device above it then reads as having no attributes.
QString Attribute(udev_device* device, const char* key) {
    const char* value = device ? udev_device_get_sysattr_value(device, key) : nullptr;
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

// The *_ENC properties keep the device's own text with unsafe characters as \xNN; the plain ones have '_'
// for every blank.
QString Readable(udev_device* device, const char* encoded, const char* plain) {
    const QString enc = Property(device, encoded);
    if (!enc.isEmpty()) {
        // Bytes are gathered first and decoded as UTF-8 only at the end, because one character can
        // span several escapes: \xc3\xa9 is a single "é".
        QByteArray bytes;
        for (qsizetype i = 0; i < enc.size(); ++i) {
            // The bound makes sure both hex digits are there. In "USB\x20UART" the backslash is at
            // 3, the digits "20" are read from 5, and i += 3 plus the loop's own step lands on the
            // "U" at 7.
            if (enc.at(i) == u'\\' && i + 3 < enc.size() && enc.at(i + 1) == u'x') {
                bool ok = false;
                const int byte = enc.mid(i + 2, 2).toInt(&ok, 16);
                if (ok) {
                    bytes += char(byte);
                    i += 3;
                    continue;
                }
            }
            // A backslash that starts no complete, valid escape is kept as it stands.
            bytes += enc.mid(i, 1).toUtf8();
        }
        // Text that decodes to nothing but blanks comes back empty without a look at the plain
        // property; the caller then tries the USB attribute.
        return QString::fromUtf8(bytes).simplified();
    }
    return Property(device, plain).replace(u'_', u' ').simplified();
}

std::optional<quint16> HexId(const QString& text) {
    bool ok = false;
    const uint id = text.toUInt(&ok, 16);
    // Checked before narrowing: "10403" would otherwise be cut down to 0x0403 and pass for another
    // id. Empty text fails the conversion, so a missing id stays unset rather than becoming 0.
    if (!ok || id > 0xFFFF)
        return std::nullopt;
    return quint16(id);
}

} // namespace

std::optional<SerialPortEntry> SerialPortFromUdev(udev_device* device) {
    const char* node = udev_device_get_devnode(device);
    const char* sysname = udev_device_get_sysname(device);
    if (!node || !sysname || !udev_device_get_parent(device))
        return std::nullopt;
    SerialPortEntry port;
    port.name = QString::fromUtf8(sysname);
    if (port.name.startsWith(QLatin1String("ttyS")))
        return std::nullopt;
    port.device = QString::fromUtf8(node);

    // Borrowed from `device`, which owns its parents: it must not be unreferenced here and is
    // valid only as long as `device` is.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    port.usb = usb != nullptr || Property(device, "ID_BUS") == QLatin1String("usb");
    port.vendor = Readable(device, "ID_VENDOR_ENC", "ID_VENDOR");
    if (port.vendor.isEmpty())
        port.vendor = Attribute(usb, "manufacturer");
    port.product = Readable(device, "ID_MODEL_ENC", "ID_MODEL");
    if (port.product.isEmpty())
        port.product = Attribute(usb, "product");
    port.serial = Property(device, "ID_SERIAL_SHORT");
    if (port.serial.isEmpty())
        port.serial = Attribute(usb, "serial");
    port.vendorId = HexId(Property(device, "ID_VENDOR_ID"));
    if (!port.vendorId)
        port.vendorId = HexId(Attribute(usb, "idVendor"));
    port.productId = HexId(Property(device, "ID_MODEL_ID"));
    if (!port.productId)
        port.productId = HexId(Attribute(usb, "idProduct"));

    // by-id names the adapter itself; by-path would name only the socket it is plugged into.
    QStringList links;
    for (udev_list_entry* link = udev_device_get_devlinks_list_entry(device); link;
         link = udev_list_entry_get_next(link))
        links << QString::fromUtf8(udev_list_entry_get_name(link));
    if (links.isEmpty()) // an event's device may carry them only as its DEVLINKS property
        links = Property(device, "DEVLINKS").split(u' ', Qt::SkipEmptyParts);
    // The first by-id link wins; with none, stablePath stays empty and PortSettingName falls back
    // to the device path.
    for (const QString& link : links) {
        if (link.startsWith(QLatin1String("/dev/serial/by-id/"))) {
            port.stablePath = link;
            break;
        }
    }
    return port;
}

QList<SerialPortEntry> ListUdevSerialPorts(udev* context, const QByteArrayList& sysnames) {
    QList<SerialPortEntry> ports;
    udev_enumerate* scan = udev_enumerate_new(context);
    if (!scan)
        return ports;
    udev_enumerate_add_match_subsystem(scan, "tty");
    // Several names widen the match to a device with any one of them; with none added, every tty
    // is scanned.
    for (const QByteArray& sysname : sysnames)
        if (!sysname.isEmpty())
            udev_enumerate_add_match_sysname(scan, sysname.constData());
    udev_enumerate_scan_devices(scan);
    for (udev_list_entry* it = udev_enumerate_get_list_entry(scan); it; it = udev_list_entry_get_next(it)) {
        udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(it));
        // A device unplugged since the scan can no longer be opened and is skipped.
        if (!device)
            continue;
        if (const std::optional<SerialPortEntry> port = SerialPortFromUdev(device))
            ports << *port;
        udev_device_unref(device);
    }
    // The list entries belong to the scan, so it is released only after the loop.
    udev_enumerate_unref(scan);
    return ports;
}
