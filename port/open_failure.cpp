// Telling apart why a port did not open. Details of what was looked at go to the ostrand.port category.
#include "port/open_failure.h"

#include "link/log_categories.h"
#include "port/comm32.h"
#include "texts/port_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <cstdlib>
#include <dirent.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Signal 0 delivers nothing; kill only checks that the process exists and may be signalled. EPERM
// therefore still means alive, just owned by another user. The pid > 0 test must come first,
// because kill takes 0 and negative numbers as process groups.
bool Alive(qint64 pid) {
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}
#endif

// The kernel ends this name with a newline, hence the trim, and cuts it to 15 characters. A
// process that has just exited, or a system without /proc, gives an empty string.
QString ProgramOf(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

// QSerialPort names its lock after the device without "/dev/", slashes made underscores.
QString LockName(const QString& device) {
    QString name = device;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    // "/dev/ttyUSB0" gives "LCK..ttyUSB0", "/dev/pts/3" gives "LCK..pts_3", and a path outside
    // /dev keeps its leading slash as an underscore: "/tmp/ttyA" gives "LCK.._tmp_ttyA".
    return QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

std::optional<PortHolder> LockOwner(const QString& device, const QStringList& folders) {
#ifdef Q_OS_UNIX
    for (const QString& folder : folders) {
        QFile lock(folder + QLatin1Char('/') + LockName(device));
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        // Only the first line is read, and the padding around the number is dropped: "      1234"
        // gives 1234. Text that is no number clears ok.
        const qint64 pid = lock.readLine().trimmed().toLongLong(&ok);
        qCDebug(lcPort) << "lock file" << lock.fileName() << "names PID" << pid;
        // A dead owner does not end the search, since a later folder may hold a live lock for the
        // same device.
        if (ok && Alive(pid))
            return PortHolder{pid, ProgramOf(pid)};
    }
#else
    Q_UNUSED(device);
    Q_UNUSED(folders);
#endif
    return std::nullopt;
}

std::optional<PortHolder> DescriptorOwner(const QString& device) {
#ifdef Q_OS_LINUX
    // The links under /proc/<pid>/fd name the real node, so a by-id link has to be resolved before
    // comparing. The result is empty when the device does not exist.
    const QByteArray target = QFile::encodeName(QFileInfo(device).canonicalFilePath());
    if (target.isEmpty())
        return std::nullopt;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return std::nullopt;
    std::optional<PortHolder> holder;
    while (!holder) {
        const dirent* process = ::readdir(proc);
        if (!process)
            break;
        char* end = nullptr;
        const long long pid = std::strtoll(process->d_name, &end, 10);
        // Only the numeric entries of /proc are processes: "1234" is parsed to its end, while
        // "self" gives 0 and is skipped.
        if (pid <= 0 || *end != '\0')
            continue;
        // Another user's descriptors are closed to us: such a holder stays unknown.
        const QByteArray fdPath = "/proc/" + QByteArray(process->d_name) + "/fd";
        DIR* fds = ::opendir(fdPath.constData());
        if (!fds)
            continue;
        while (const dirent* fd = ::readdir(fds)) {
            char link[4096];
            const QByteArray path = fdPath + '/' + fd->d_name;
            const ssize_t n = ::readlink(path.constData(), link, sizeof link);
            // readlink writes no terminating zero, so the length must come from n. Entries that
            // are not links, such as "." and "..", return -1.
            if (n > 0 && QByteArray(link, n) == target) {
                holder = PortHolder{pid, ProgramOf(pid)};
                // Leaves only the inner loop, so both directories still get closed; the outer loop
                // then stops because holder is set.
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return holder;
#else
    Q_UNUSED(device);
    return std::nullopt;
#endif
}

// Both reading and writing must be allowed. Outside Unix the answer is a plain yes, which makes
// ClassifyOpenFailure report a permission error as Busy there.
bool MayOpen(const QString& device) {
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
#else
    Q_UNUSED(device);
    return true;
#endif
}

// stat follows links, so an adapter link counts as the device it points to. Outside Unix the
// answer is yes, so NotSerialPort never comes up there.
bool IsCharacterDevice(const QString& device) {
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::stat(QFile::encodeName(device).constData(), &st) == 0 && S_ISCHR(st.st_mode);
#else
    Q_UNUSED(device);
    return true;
#endif
}

} // namespace

QStringList SerialLockFolders() {
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/run/lock"),
            QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
}

// The lock file goes first because it names its owner directly, even when that process belongs to
// another user and its descriptors cannot be listed.
std::optional<PortHolder> FindPortHolder(const QString& device, const QStringList& lockFolders) {
    if (std::optional<PortHolder> owner = LockOwner(device, lockFolders))
        return owner;
    return DescriptorOwner(device);
}

OpenFailure ClassifyOpenFailure(const QString& device, QSerialPort::SerialPortError error) {
    OpenFailure f;
    f.device = device;
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        f.kind = OpenFailureKind::NotFound;
        break;
    case QSerialPort::UnsupportedOperationError:
        // A regular file or a directory becomes NotSerialPort; a real character device that
        // refused the operation, or a path that no longer exists, becomes Other.
        f.kind = QFileInfo::exists(device) && !IsCharacterDevice(device) ? OpenFailureKind::NotSerialPort
                                                                         : OpenFailureKind::Other;
        break;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        // A lock someone holds reads as a permission error too: look for the holder first.
        f.holder = FindPortHolder(device);
        // Read as (holder or MayOpen) ? Busy : Permission. With no holder found but read and write
        // access granted, the rights cannot be the cause, so the port is Busy with an unknown
        // holder.
        f.kind = f.holder || MayOpen(device) ? OpenFailureKind::Busy : OpenFailureKind::Permission;
        break;
    default:
        f.kind = OpenFailureKind::Other;
        break;
    }
    qCDebug(lcPort) << "open of" << device << "failed with" << error << "taken as" << int(f.kind)
                    << (f.holder ? f.holder->pid : 0);
    return f;
}

// Call it before the next Open on the same port, which replaces the stored error and device. After
// a successful Open the error is NoError, which falls to Other.
OpenFailure LastOpenFailure(const TComm32& port) {
    return ClassifyOpenFailure(port.LastOpenDevice(), port.LastOpenError());
}

QString OpenFailureReason(const OpenFailure& f) {
    switch (f.kind) {
    case OpenFailureKind::NotFound:
        return Texts::PortNotFound(f.device);
    case OpenFailureKind::Permission:
        return Texts::PortNoPermission(f.device);
    case OpenFailureKind::Busy:
        // A holder is optional even for Busy, so it is tested before use; its program name may
        // still be empty.
        return f.holder ? Texts::PortBusyBy(f.device, f.holder->program, f.holder->pid)
                        : Texts::PortBusy(f.device);
    case OpenFailureKind::NotSerialPort:
        return Texts::PortNotSerial(f.device);
    case OpenFailureKind::Other:
        break;
    }
    return Texts::PortRefused(f.device);
}

// Keep the cases in step with OpenFailureReason, so that the reason and the remedy describe the
// same kind. Other, or a kind without a case here, gets the general text at the end.
QString OpenFailureRemedy(const OpenFailure& f) {
    switch (f.kind) {
    case OpenFailureKind::NotFound:
        return Texts::RemedyPortNotFound();
    case OpenFailureKind::Permission:
        return Texts::RemedyPortPermission();
    case OpenFailureKind::Busy:
        return f.holder ? Texts::RemedyPortBusyBy(f.holder->program, f.holder->pid) : Texts::RemedyPortBusy();
    case OpenFailureKind::NotSerialPort:
        return Texts::RemedyPortNotSerial();
    case OpenFailureKind::Other:
        break;
    }
    return Texts::RemedyPortRefused();
}
