// Mapping of "COMn" names to serial devices, and the ordered list of names a port probe tries.
#include "port/port_names.h"

#include <QDir>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

// Written only before worker threads start (see SetComDeviceFolder), so reads need no lock.
QString comDeviceFolder;

// A device name split into its kind ("ttyUSB") and the decimal number at its end ("10", may be empty).
struct DeviceKey {
    int rank;
    QStringView kind;
    QStringView number;
};

DeviceKey KeyOf(const QString& path) {
    const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    qsizetype split = name.size();
    while (split > 0 && name.at(split - 1).isDigit())
        --split;
    DeviceKey key{2, name.left(split), name.mid(split)};
    if (key.kind == QLatin1String("ttyUSB"))
        key.rank = 0;
    else if (key.kind == QLatin1String("ttyACM"))
        key.rank = 1;
    // Leading zeros do not change the number.
    while (key.number.size() > 1 && key.number.front() == QLatin1Char('0'))
        key.number = key.number.mid(1);
    return key;
}

// Compares decimal digit strings without converting them, so no length of number can overflow.
int CompareNumbers(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

void SetComDeviceFolder(const QString& folder) {
    comDeviceFolder = folder;
}

QString DeviceForPortName(const QString& name) {
#ifdef Q_OS_WIN
    return name;
#else
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,3})$"));
    const QRegularExpressionMatch m = com.match(name);
    if (!m.hasMatch())
        return name;
    if (!comDeviceFolder.isEmpty())
        return QDir(comDeviceFolder).filePath(name);
    return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
#endif
}

QStringList SortDeviceNames(QStringList names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const DeviceKey ka = KeyOf(a);
        const DeviceKey kb = KeyOf(b);
        if (ka.rank != kb.rank)
            return ka.rank < kb.rank;
        if (const int c = ka.kind.compare(kb.kind); c != 0)
            return c < 0;
        if (const int c = CompareNumbers(ka.number, kb.number); c != 0)
            return c < 0;
        return a < b;
    });
    return names;
}

QStringList ProbeCandidateNames() {
    QStringList names;
    for (int n = 1; n <= 16; ++n)
        names << QStringLiteral("COM%1").arg(n);
#ifdef Q_OS_LINUX
    // USB adapters are not COMn on Linux; they are offered by their device path after the COM ports.
    QStringList usb;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.portName().startsWith(QLatin1String("ttyUSB")) ||
            info.portName().startsWith(QLatin1String("ttyACM")))
            usb << info.systemLocation();
    }
    names << SortDeviceNames(usb);
#endif
    return names;
}
