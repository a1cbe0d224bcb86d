// The serial component on QSerialPort: exclusive open with the refusal messages, immediate whole-frame
// writes, chunked receive on the owning thread, and a lost device released instead of polled forever.
#include "port/comm32.h"

#include "link/log_categories.h"
#include "link/traffic_tap.h"
#include "port/port_names.h"
#include "texts/port_texts.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {

const QString kAlreadyOpen = Texts::PortAlreadyOpen();
const QString kCannotOpen = Texts::PortCannotBeOpened();
const QString kNotComPort = Texts::NotComPort();
const QString kBadSettings = Texts::BadPortSettings();

QSerialPort::Parity ToQt(TParity p) {
    switch (p) {
    case pOdd:
        return QSerialPort::OddParity;
    case pEven:
        return QSerialPort::EvenParity;
    case pMark:
        return QSerialPort::MarkParity;
    case pSpace:
        return QSerialPort::SpaceParity;
    case pNone:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl ToQt(TFlowControl f) {
    switch (f) {
    case fcRtsCts:
        return QSerialPort::HardwareControl;
    case fcXonXoff:
        return QSerialPort::SoftwareControl;
    case fcNone:
        break;
    }
    return QSerialPort::NoFlowControl;
}

QSerialPort::DataBits ToQt(TByteSize s) {
    switch (s) {
    case sz_5:
        return QSerialPort::Data5;
    case sz_6:
        return QSerialPort::Data6;
    case sz_7:
        return QSerialPort::Data7;
    case sz_8:
        break;
    }
    return QSerialPort::Data8;
}

QSerialPort::StopBits ToQt(TStopBits s) {
    switch (s) {
    case sb1_5:
        return QSerialPort::OneAndHalfStop;
    case sb2_0:
        return QSerialPort::TwoStop;
    case sb1_0:
        break;
    }
    return QSerialPort::OneStop;
}

#ifdef Q_OS_UNIX
// Whether the device behind an open descriptor is gone. Asked of the descriptor itself: by the time Qt
// reports an error, errno may belong to a later call, and a full output queue (EAGAIN) reads as the same
// ResourceError as a vanished device.
bool DescriptorGone(int fd) {
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0) // EIO after a hang-up, ENODEV or EBADF once the device is gone
        return true;
    pollfd p{fd, 0, 0};
    while (::poll(&p, 1, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
#endif

#ifdef Q_OS_LINUX
// Asks the driver to pass received bytes on at once (an FTDI adapter otherwise holds them up to 16 ms);
// false when it refuses, as a pseudo-terminal does.
bool RequestLowLatency(int fd) {
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return false;
    if ((serial.flags & ASYNC_LOW_LATENCY) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        if (::ioctl(fd, TIOCSSERIAL, &serial) != 0 || ::ioctl(fd, TIOCGSERIAL, &serial) != 0)
            return false;
    }
    return (serial.flags & ASYNC_LOW_LATENCY) != 0;
}
#endif

} // namespace

ECommsError::ECommsError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

TComm32::TComm32(QObject* parent) : QObject(parent) {}

TComm32::~TComm32() {
    Close();
}

qintptr TComm32::Handle() const {
    return port_ ? port_->handle() : -1;
}

void TComm32::Open() {
    lastOpenError_ = QSerialPort::NoError;
    lastOpenDevice_.clear();
    if (open_)
        RefuseOpen(QSerialPort::OpenError, kAlreadyOpen);

    QString device = DeviceForPortName(CommPort);
    if (device.isEmpty())
        RefuseOpen(QSerialPort::DeviceNotFoundError, kCannotOpen, QStringLiteral("no device for this name"));
    lastOpenDevice_ = device;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0) {
        const int why = errno;
        RefuseOpen(why == EACCES || why == EPERM ? QSerialPort::PermissionError
                                                 : QSerialPort::DeviceNotFoundError,
                   kCannotOpen, QString::fromLocal8Bit(std::strerror(why)));
    }
    if (!S_ISCHR(st.st_mode))
        RefuseOpen(QSerialPort::UnsupportedOperationError, kNotComPort,
                   QStringLiteral("not a character device"));
    // The lock file that keeps a second user out is named after the path: a symlink and its target (an
    // adapter's /dev/serial/by-id name and its /dev/ttyUSBn) must lock under one name.
    device = ResolveDeviceLinks(device);
    lastOpenDevice_ = device;
#endif

    auto* port = new QSerialPort(this);
    port->setPortName(device);
    if (!port->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = port->error();
        const QString detail = port->errorString();
        delete port;
        RefuseOpen(error, kCannotOpen, detail);
    }
    port_ = port;
#ifndef Q_OS_UNIX
    failedReads_ = 0;
#endif
    if (!ApplySettings()) {
        const QSerialPort::SerialPortError error = port_->error();
        const QString detail = port_->errorString();
        ReleaseDevice();
        RefuseOpen(error, kBadSettings, detail);
    }
    // DTR stays inactive and RTS starts inactive until RaiseRTS; lines without modem controls refuse both.
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    // Bytes that reached the device while nobody had it open (a pseudo-terminal keeps them) are stale: a
    // stale Poll would be answered with the head command, and the live Poll behind it would send the same
    // command again before its reply, repeating an AddFile or a RemoveFile.
    port_->clear(QSerialPort::Input);
    port_->clearError();
#ifdef Q_OS_LINUX
    lowLatency_ = RequestLowLatency(int(port_->handle()));
#endif
    rtsRequested_ = false;

    connect(port_, &QSerialPort::readyRead, this, &TComm32::ReadAvailable);
    connect(port_, &QSerialPort::errorOccurred, this, &TComm32::OnError);
    open_ = true;
    if (Tap)
        Tap->Opened(device, TapClockMicros());
}

// Keeps the system's reason for the refusal beside the program's own message, which is what is thrown.
void TComm32::RefuseOpen(QSerialPort::SerialPortError error, const QString& message, const QString& detail) {
    lastOpenError_ = error;
    qCDebug(lcPort) << "open of" << CommPort << "as" << lastOpenDevice_ << "refused: QSerialPort error"
                    << error << detail;
    throw ECommsError(message);
}

bool TComm32::ApplySettings() {
    return port_->setBaudRate(BaudRate) && port_->setDataBits(ToQt(ByteSize)) &&
           port_->setParity(ToQt(Parity)) && port_->setStopBits(ToQt(StopBits)) &&
           port_->setFlowControl(ToQt(FlowControl));
}

void TComm32::Close() {
    if (!open_)
        return;
    if (port_)
        port_->clear();
    ReleaseDevice();
    open_ = false;
    rtsRequested_ = false;
    lowLatency_ = false;
    if (Tap)
        Tap->Closed(TapClockMicros());
}

void TComm32::LoseDevice() {
    if (!port_)
        return;
    ReleaseDevice();
    if (Tap)
        Tap->Lost(TapClockMicros());
    // Last, on a copy: the handler may close or reopen the port, or replace itself.
    const std::function<void()> notify = OnDeviceLost;
    if (notify)
        notify();
}

void TComm32::ReleaseDevice() {
    if (!port_)
        return;
    QSerialPort* port = port_;
    port_ = nullptr;
    port->disconnect(this);
    port->close();
    // Release may happen inside one of the port's own signals; it goes away once that has returned.
    port->deleteLater();
}

bool TComm32::Write(const std::uint8_t* data, std::uint16_t count) {
    if (!port_ || count == 0 || count > MaxWrite)
        return false;
    QSerialPort* const port = port_;
#ifdef Q_OS_UNIX
    // The tail of a frame the device took only in part waits in the port's buffer and goes out first; while
    // it still cannot go, the queue is full and this frame is refused whole.
    if (port->bytesToWrite() > 0) {
        port->flush();
        if (port_ != port || port->bytesToWrite() > 0)
            return false;
    }
    // Written to the descriptor directly: QSerialPort keeps whatever the device refuses and sends it later,
    // a stale answer that could make the modem carry out a command twice; only a direct write tells what
    // was taken. It also leaves at once, with no wait for the event loop.
    const int fd = int(port->handle());
    ssize_t taken = 0;
    do
        taken = ::write(fd, data, count);
    while (taken < 0 && errno == EINTR);
    if (taken > 0 && Tap)
        Tap->Written(data, count, TapClockMicros());
    if (taken == count)
        return true;
    if (taken > 0) {
        // The head is on its way; the rest follows it before any later frame, never a half frame alone.
        port->write(reinterpret_cast<const char*>(data) + taken, count - taken);
        return true;
    }
    if (taken < 0 && errno != EAGAIN && errno != EWOULDBLOCK && DescriptorGone(fd))
        LoseDevice();
    return false;
#else
    if (port->write(reinterpret_cast<const char*>(data), count) != count)
        return false;
    if (Tap)
        Tap->Written(data, count, TapClockMicros());
    // write() only buffers until the event loop runs; the modem wants its Poll answered now.
    port->flush();
    return port_ == port;
#endif
}

void TComm32::RaiseRTS() {
    if (!open_)
        return;
    rtsRequested_ = true;
    QSerialPort* const port = port_;
    if (!port)
        return;
    port->setRequestToSend(true);
    if (port_ == port) // the refusal may have shown the device gone
        port->clearError();
}

void TComm32::ReadAvailable() {
    QSerialPort* const port = port_;
    std::uint8_t buffer[MaxChunk];
    while (port_ == port && port->bytesAvailable() > 0) {
        const qint64 n = port->read(reinterpret_cast<char*>(buffer), MaxChunk);
        if (n <= 0)
            break;
#ifndef Q_OS_UNIX
        failedReads_ = 0;
#endif
        if (Tap)
            Tap->Read(buffer, static_cast<std::size_t>(n), TapClockMicros());
        if (OnReceiveData)
            OnReceiveData(buffer, static_cast<std::uint16_t>(n));
    }
}

bool TComm32::DeviceGone(QSerialPort::SerialPortError error) {
#ifdef Q_OS_UNIX
    Q_UNUSED(error);
    return DescriptorGone(int(port_->handle()));
#else
    // No descriptor to ask: a vanished device reads as ResourceError, a hung one as reads that keep failing.
    return error == QSerialPort::ResourceError ||
           (error == QSerialPort::ReadError && ++failedReads_ >= LostAfterFailedReads);
#endif
}

void TComm32::OnError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || !port_)
        return;
    // A hung-up tty stays readable and returns nothing forever: stop reading it. The open flag stays, so
    // the link sees a silent modem and its watchdog closes it.
    if (DeviceGone(error)) {
        LoseDevice();
        return;
    }
    QSerialPort* const port = port_;
    switch (error) {
    case QSerialPort::ResourceError:
        // A refused read or write of a live device (EAGAIN). Qt stops watching for input after a refused
        // read; a read from its empty buffer makes it watch again.
        if (port->bytesAvailable() == 0) {
            char none = 0;
            port->read(&none, 1);
        }
        break;
    case QSerialPort::WriteError:
        // The tail of a frame failed: it must not go out in front of the next one; the next poll resends it.
        port->clear(QSerialPort::Output);
        break;
    default:
        break;
    }
    if (port_ == port)
        port->clearError();
}
