// Why a serial port did not open, in the program's words, and what usually helps: from what TComm32 kept of
// its last refused Open (QSerialPort's error) and, for a busy port, which process holds it when the system
// tells (QSerialPort's lock file, else the processes' open descriptors).
#pragma once

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <optional>

class TComm32;

enum class OpenFailureKind {
    NotFound,      // no such device
    Permission,    // the user may not open it
    Busy,          // another program (or another port object) has it
    NotSerialPort, // the name is something else: a file, a directory
    Other,         // the device refused (settings, a fault): nothing more is known
};

struct PortHolder {
    qint64 pid = 0;
    QString program; // the process's name as the system knows it; empty when it does not tell
    bool operator==(const PortHolder&) const = default;
};

struct OpenFailure {
    OpenFailureKind kind = OpenFailureKind::Other;
    QString device;
    std::optional<PortHolder> holder; // for Busy, when found
};

// The folders QSerialPort may keep its lock files in, in its order.
QStringList SerialLockFolders();

// A live process holding `device`: first the owner of QSerialPort's lock file LCK..<name> in `lockFolders`,
// then (Linux) a process with the device among its open descriptors. Stale lock files are passed over.
std::optional<PortHolder> FindPortHolder(const QString& device,
                                         const QStringList& lockFolders = SerialLockFolders());

// QSerialPort says PermissionError both for a refused open and for a lock another process holds; the lock
// file and the device's access rights tell the two apart.
OpenFailure ClassifyOpenFailure(const QString& device, QSerialPort::SerialPortError error);
// The last refused Open of `port`.
OpenFailure LastOpenFailure(const TComm32& port);

// The reason and the usual remedy, one sentence each.
QString OpenFailureReason(const OpenFailure& failure);
QString OpenFailureRemedy(const OpenFailure& failure);
