// The serial component of the link: settings, open/close, write, RTS and the receive event, on QSerialPort.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class TrafficTap;

// A refused open; the message is the component's own Russian text (UTF-8 in what()).
class ECommsError : public std::runtime_error {
public:
    explicit ECommsError(const QString& message);
    const QString& Message() const { return message_; }

private:
    QString message_;
};

enum TParity { pNone, pOdd, pEven, pMark, pSpace };
enum TFlowControl { fcNone, fcRtsCts, fcXonXoff };
enum TByteSize { sz_5, sz_6, sz_7, sz_8 };
enum TStopBits { sb1_0, sb1_5, sb2_0 };

// Exactly two arguments and no sender; the bytes are valid only during the call.
using TReceiveDataEvent = std::function<void(const std::uint8_t* Buffer, std::uint16_t BufferLength)>;

// Used only from the thread the object lives on (a worker thread or the GUI thread), which needs an event
// loop; the handlers are called on that thread.
class TComm32 : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxChunk = 32768;
    static constexpr int MaxWrite = 4096;

    explicit TComm32(QObject* parent = nullptr);
    ~TComm32() override;

    // Settings, applied at the next Open.
    QString CommPort = QStringLiteral("COM2");
    qint32 BaudRate = 9600;
    TParity Parity = pNone;
    TFlowControl FlowControl = fcNone;
    TByteSize ByteSize = sz_8;
    TStopBits StopBits = sb1_0;
    char EventChar = 0; // no event character is handled

    TReceiveDataEvent OnReceiveData;
    // Called once per open when the device goes away (unplugged adapter, hung-up tty) and is released; not on
    // Close and not on a full output queue. It may close or reopen the port.
    std::function<void()> OnDeviceLost;

    // Opens CommPort for exclusive use and applies the settings; throws ECommsError.
    void Open();
    // Discards pending input and output, releases the device, clears the open flag.
    void Close();
    // Sends count (1..4096) bytes at once as one frame; false when the port is closed, the device is gone or
    // the output queue is full, and then nothing of the frame goes out. A frame the device takes only in part
    // counts as sent: its rest goes out before any later frame.
    bool Write(const std::uint8_t* data, std::uint16_t count);
    // Raises RTS; a line without modem controls (a pseudo-terminal) is not an error.
    void RaiseRTS();
    // RaiseRTS was called since the last Open, whether or not the line accepted it.
    bool RtsRequested() const { return rtsRequested_; }
    // The driver accepted low-latency mode at Open (Linux; a pseudo-terminal refuses it).
    bool LowLatency() const { return lowLatency_; }

    // The open flag: set by a successful Open, cleared only by Close.
    bool Connected() const { return open_; }
    // The device was lost while open (hang-up); the open flag stays set until Close.
    bool DeviceLost() const { return open_ && port_ == nullptr; }
    // The OS handle of the open device, -1 when none.
    qintptr Handle() const;

    // Service tools: a traffic trace and the system's reason for a refused open.
    // Sees every frame written and every chunk read, and each open and close; not owned, null for none.
    TrafficTap* Tap = nullptr;
    // QSerialPort's error for the last Open that threw (NoError after one that did not); the thrown message
    // stays the program's own.
    QSerialPort::SerialPortError LastOpenError() const { return lastOpenError_; }
    // The device that Open tried, as a path; empty when the name stood for no device.
    const QString& LastOpenDevice() const { return lastOpenDevice_; }

private:
    void ReadAvailable();
    void OnError(QSerialPort::SerialPortError error);
    bool DeviceGone(QSerialPort::SerialPortError error);
    void LoseDevice();
    void ReleaseDevice();
    bool ApplySettings();
    [[noreturn]] void RefuseOpen(QSerialPort::SerialPortError error, const QString& message,
                                 const QString& detail = {});

    QSerialPort* port_ = nullptr; // one per open, so a new open starts from clean settings
    bool open_ = false;
    bool rtsRequested_ = false;
    bool lowLatency_ = false;
    QSerialPort::SerialPortError lastOpenError_ = QSerialPort::NoError;
    QString lastOpenDevice_;
#ifndef Q_OS_UNIX
    static constexpr int LostAfterFailedReads = 3;
    int failedReads_ = 0; // failed reads since the last successful one
#endif
};
