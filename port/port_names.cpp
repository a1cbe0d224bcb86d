// Mapping of "COMn" names to serial devices, and what a stored adapter link says about the adapter.
#include "port/port_names.h"

#include "texts/port_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    if (m.hasMatch()) {
        if (!comDeviceFolder.isEmpty())
            return QDir(comDeviceFolder).filePath(name);
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    }
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return name;
    // A bare name is what the kernel and the adapter's label call the device; taken relative to the
    // current folder it names nothing there. A link made beside the user (a simulated modem's --link ttyA)
    // still works while /dev/ has no device of its name.
    const QString device = QStringLiteral("/dev/") + name;
    return QFileInfo::exists(device) || !QFileInfo::exists(name) ? device : name;
#endif
}

bool SamePortDevice(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    const auto plain = [](QString name) {
        if (name.startsWith(QLatin1String("\\\\.\\")))
            name = name.mid(4);
        return name.toUpper();
    };
    return plain(a) == plain(b);
#else
    const QString da = ResolveDeviceLinks(DeviceForPortName(a));
    const QString db = ResolveDeviceLinks(DeviceForPortName(b));
    if (da == db)
        return true;
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(da).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(db).constData(), &sb) != 0)
        return false;
    // Two nodes of one device (a node made again elsewhere) open the same line.
    if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode))
        return sa.st_rdev == sb.st_rdev;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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

QStringList DeviceLinkChain(const QString& path) {
    QString current = path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList chain{current};
#ifdef Q_OS_UNIX
    // readlink alone, not realpath: it is all a device link needs, and realpath corrupts the heap under
    // the udev mock the tests list adapters with.
    char target[PATH_MAX];
    for (int hops = 0; hops < 40 && !current.isEmpty(); ++hops) { // 40: the kernel's own limit on a chain
        const ssize_t n = ::readlink(QFile::encodeName(current).constData(), target, sizeof target);
        if (n <= 0 || n == ssize_t(sizeof target))
            break;
        const QString next = QFile::decodeName(QByteArray(target, n));
        current = QDir::cleanPath(
            QDir::isAbsolutePath(next) ? next : QFileInfo(current).absolutePath() + u'/' + next);
        chain << current;
    }
#endif
    return chain;
}

QString ResolveDeviceLinks(const QString& path) {
#ifdef Q_OS_UNIX
    return DeviceLinkChain(path).constLast();
#else
    return path;
#endif
}

#ifdef Q_OS_UNIX
namespace {

// "usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0" -> "FTDI FT232R USB UART A10K3Z": udev's by-id name is the
// bus, the adapter's vendor, model and serial number joined by '_', and the interface; characters it
// cannot use in a name are written as \xNN.
QString AdapterFromLinkName(QString name) {
    static const QRegularExpression bus(QStringLiteral("^[a-z0-9]+-"));
    static const QRegularExpression interface(QStringLiteral("-if[0-9a-fA-F]{2}(-port[0-9]+)?$"));
    static const QRegularExpression escaped(QStringLiteral("\\\\x([0-9a-fA-F]{2})"));
    name.remove(bus).remove(interface);
    QByteArray bytes;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = escaped.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bytes += name.mid(at, m.capturedStart() - at).toUtf8();
        bytes += char(m.captured(1).toInt(nullptr, 16));
        at = m.capturedEnd();
    }
    bytes += name.mid(at).toUtf8();
    return QString::fromUtf8(bytes).replace(u'_', u' ').simplified();
}

} // namespace
#endif

QString MissingAdapterText(const QString& storedName) {
#ifdef Q_OS_UNIX
    static const QString byId = QStringLiteral("/dev/serial/by-id/");
    static const QString byPath = QStringLiteral("/dev/serial/by-path/");
    const bool isId = storedName.startsWith(byId);
    if ((!isId && !storedName.startsWith(byPath)) || QFileInfo::exists(storedName))
        return {};
    const QString link = storedName.mid((isId ? byId : byPath).size());
    return Texts::AdapterNotConnected(isId ? AdapterFromLinkName(link) : link);
#else
    // Windows keeps an adapter's COM number itself; nothing more is known of a missing one.
    Q_UNUSED(storedName);
    return {};
#endif
}
