// The conversation with the modem, with no thread, no timer and no device of its own: link control, the
// command queue and the receive path, and the protocol side of every job (what each command queues and
// what each reply queues next). The engine runs it on the link's thread; tests drive it on a virtual line.
#pragma once

#include "device/constants.h"
#include "filestore/file_list.h"
#include "link/command_queue.h"
#include "link/line_counters.h"
#include "link/link_hooks.h"
#include "link/reply_dispatcher.h"
#include "link/rx_scanner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The serial port and the watchdog as the session sees them.
class SessionHost {
public:
    // Opens the named port (1,000,000 baud, 8O1); false when it cannot be opened, whatever the cause.
    virtual bool OpenPort(const QString& name) = 0;
    // The port's own close: discards what is pending, logs nothing.
    virtual void ClosePort() = 0;
    virtual bool PortOpen() const = 0;
    // False when the port object is gone (the program must be restarted).
    virtual bool HasPort() const = 0;
    virtual void RaiseRTS() = 0;
    virtual bool WritePort(const std::uint8_t* data, int count) = 0;
    // The 10-second watchdog: a fresh count, or off until the next restart.
    virtual void RestartWatchdog() = 0;
    virtual void StopWatchdog() = 0;
    virtual std::int64_t NowMs() const = 0;

protected:
    ~SessionHost() = default;
};

// How a job ended.
enum class JobEnd {
    Done,          // "Операция успешно завершена."
    VerifyFailed,  // the modem's memory differs from what was sent
    ModemSilent,   // no poll for the watchdog's period, or the device went away
    NoAnswer,      // the modem polls but does not answer the command
    StoreMismatch, // a file command's outcome could not be told
    Abandoned,     // queued commands were dropped by a constants reply
    Refused,       // the command's file was refused (too large, ...): nothing was queued
};

// The log line a job that ends so ends with; empty for a refusal, whose reason went to the status bar.
QString JobEndLine(JobEnd end);

// What the session reports, in the order it happens.
class SessionEvents {
public:
    virtual void AddLog(const QString& text) = 0;
    virtual void SetQueueMaximum(int maximum) = 0;
    virtual void SetQueuePosition(int position) = 0;
    // A refresh: the number of stored files, then each file's row (readable false: a reply too short to
    // read, which still holds its file's place), the free space, the constants.
    virtual void FileCountRead(int count) = 0;
    virtual void FileInfoRead(const FileInfo& info, bool readable) = 0;
    virtual void FreeSpaceRead(int bytes) = 0;
    virtual void ConstantsRead(const ConstantsValues& values) = 0;
    // A refusal for the status bar ("Файл слишком большой").
    virtual void StatusText(const QString& text) = 0;
    virtual void JobEnded(JobEnd end) = 0;

protected:
    ~SessionEvents() = default;
};

class LinkSession final : private LinkLog, private LinkPort, private ReplyHandlers, private FrameSink {
public:
    LinkSession(SessionHost& host, SessionEvents& events);
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Link control. OpenLink opens the named port if it is closed (RTS raised) and restarts the watchdog.
    // True when the port is open afterwards (the window does not ask; a script does).
    bool OpenLink(const QString& portName);
    // Closes the port if open and empties the queue.
    void CloseLink();
    // The watchdog's tick: "Модем не подключен!", CloseLink, and the watchdog stays off.
    void Timer1Timer();
    // The device went away (unplugged adapter): the link ends at once, as the watchdog would end it.
    void OnDeviceLost();
    // One received chunk.
    void ReceiveData(const std::uint8_t* Buffer, std::size_t BufferLength);
    // Probes the names in order with the link's own port, closed first and closed again at the end; the
    // queue and the watchdog are left alone. The names that opened.
    QStringList ScanPorts(const QStringList& names);

    // The protocol side of the user's commands; each is preceded by OpenLink from the front end.
    // Refresh: GetFileCount and its chain ("Запрос текущего состояния...").
    void Refresh();
    // Firmware: both passes and the refresh; nullopt for an image refused as too large, which still
    // queues the refresh and logs the line.
    void Flash(const std::optional<QByteArray>& image);
    // Upload: AddFile and the data, tested against FreeSpace; a refusal goes to the status bar.
    // tooLarge: the file was refused before it was read.
    void Upload(const QString& path, const QByteArray& contents, bool tooLarge = false);
    void EraseFiles();
    void RemoveFile(std::uint8_t index);
    void SaveConstants(const ConstantsValues& values);

    // Queues GetFileCount.
    void RequestStatus() override;
    bool PushCommand(std::uint8_t Type, const std::uint8_t* Data, std::uint8_t Length) {
        return queue_.PushCommand(Type, Data, Length);
    }
    bool ClearQueue() { return queue_.ClearQueue(); }

    const CommandQueue& queue() const { return queue_; }
    const LineCounters& counters() const { return counters_; }
    bool LinkUp() const { return dispatcher_.LinkUp; }
    const QString& portName() const { return portName_; }

    // Free bytes of the panel's store as last reported; uploads are tested against it.
    std::int32_t FreeSpace = 10000;
    // The constants payload kept for the whole run: read requests carry what the last save left in it.
    ConstantsPayload ConstantsBuffer{};

private:
    // FrameSink: the scanner's frames go to the dispatcher; a job that one of them ended is reported once
    // that frame has been handled to the end (the constants of a refresh come after its last retire).
    void DispatchFrame(const std::uint8_t* frame) override;
    void EndOfChunk() override { dispatcher_.EndOfChunk(); }
    // LinkLog
    void AddLog(const QString& text) override { events_.AddLog(text); }
    void SetQueueMaximum(int maximum) override { events_.SetQueueMaximum(maximum); }
    void SetQueuePosition(int position) override { events_.SetQueuePosition(position); }
    // LinkPort
    bool WritePort(const std::uint8_t* data, int count) override { return host_.WritePort(data, count); }
    void JobCompleted() override;
    void RestartWatchdog() override { host_.RestartWatchdog(); }
    std::int64_t NowMs() const override { return host_.NowMs(); }
    // ReplyHandlers
    void OnLinkUp() override;
    void OnFileCountReply(ReplyPayload payload) override;
    void OnFileInfoReply(ReplyPayload payload) override;
    void OnFreeSpaceReply(ReplyPayload payload) override;
    void OnVerifyReply(ReplyPayload payload) override;
    void OnReadConstantsReply(ReplyPayload payload) override;
    void OnHeadUnanswered() override;
    void OnStoreMismatch() override;

    void RequestFileInfos(int N);
    void RequestConstants();
    void QueueFirmware(const QByteArray& image);
    void QueueFileUpload(const QString& FileName, const QByteArray& contents, bool tooLarge);
    // The port is closed: ends whatever the guard thought was in flight.
    void PortClosed();
    // The modem is gone or does not answer: the job's line, the link closed, the watchdog off until the
    // next successful open or the next Poll.
    void EndLink(JobEnd end);

    SessionHost& host_;
    SessionEvents& events_;
    LineCounters counters_;
    CommandQueue queue_{*this, *this};
    ReplyDispatcher dispatcher_{queue_, *this, *this, *this, counters_};
    RxScanner scanner_{*this, &counters_};
    QString portName_;
    bool jobDone_ = false;
};
