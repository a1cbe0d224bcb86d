// The serial component on QSerialPort: exclusive open with the refusal messages, immediate writes, chunked
// receive on the GUI thread, and a lost device released instead of polled forever.
#include "port/comm32.h"

#include "port/port_names.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QString kAlreadyOpen = QStringLiteral("Заданный порт уже открыт!");
const QString kCannotOpen = QStringLiteral("Невозможно открыть порт!");
const QString kNotComPort = QStringLiteral("Задан не COM-порт");
const QString kBadSettings = QStringLiteral("Неверно заданы параметры порта!");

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
    if (open_)
        throw ECommsError(kAlreadyOpen);

    QString device = DeviceForPortName(CommPort);
    if (device.isEmpty())
        throw ECommsError(kCannotOpen);
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0)
        throw ECommsError(kCannotOpen);
    if (!S_ISCHR(st.st_mode))
        throw ECommsError(kNotComPort);
    // The lock file that keeps a second user out is named after the path: a symlink and its target must
    // lock under one name.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    if (!canonical.isEmpty())
        device = canonical;
#endif

    auto* port = new QSerialPort(this);
    port->setPortName(device);
    if (!port->open(QIODevice::ReadWrite)) {
        delete port;
        throw ECommsError(kCannotOpen);
    }
    port_ = port;
    failedReads_ = 0;
    if (!ApplySettings()) {
        ReleaseDevice();
        throw ECommsError(kBadSettings);
    }
    // DTR stays inactive and RTS starts inactive until RaiseRTS; lines without modem controls refuse both.
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    // Bytes that reached the device while nobody had it open (a pseudo-terminal keeps them) are stale: a
    // stale Poll would be answered with the head command, and the live Poll behind it would send the same
    // command again before its reply, repeating an AddFile or a RemoveFile.
    port_->clear(QSerialPort::Input);
    port_->clearError();

    connect(port_, &QSerialPort::readyRead, this, &TComm32::ReadAvailable);
    connect(port_, &QSerialPort::errorOccurred, this, &TComm32::OnError);
    open_ = true;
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
    if (port_->write(reinterpret_cast<const char*>(data), count) != count)
        return false;
    // write() only buffers until the event loop runs; the modem wants its Poll answered now.
    port_->flush();
    return true;
}

void TComm32::RaiseRTS() {
    if (!port_)
        return;
    port_->setRequestToSend(true);
    port_->clearError();
}

void TComm32::ReadAvailable() {
    QSerialPort* const port = port_;
    std::uint8_t buffer[MaxChunk];
    while (port_ == port && port->bytesAvailable() > 0) {
        const qint64 n = port->read(reinterpret_cast<char*>(buffer), MaxChunk);
        if (n <= 0)
            break;
        failedReads_ = 0;
        if (OnReceiveData)
            OnReceiveData(buffer, static_cast<std::uint16_t>(n));
    }
}

void TComm32::OnError(QSerialPort::SerialPortError error) {
    // A hung-up tty stays readable and returns nothing forever: stop reading it. The open flag stays, so
    // the link sees a silent modem and its watchdog closes it. A single failed read is not yet a lost
    // device; a hang-up repeats at once.
    switch (error) {
    case QSerialPort::ResourceError:
        ReleaseDevice();
        break;
    case QSerialPort::ReadError:
        if (++failedReads_ >= LostAfterFailedReads)
            ReleaseDevice();
        break;
    case QSerialPort::WriteError:
        // A frame that failed halfway must not go out in front of the next one; the next poll resends it.
        if (port_)
            port_->clear(QSerialPort::Output);
        break;
    default:
        break;
    }
}
