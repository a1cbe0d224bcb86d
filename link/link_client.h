// What the link layer asks of the program around it: the message log, the queue indicator and the
// handlers of the subsystems that own the reply types. The main window implements it; tests record it.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

// The payload of a received reply (the bytes after its Type), valid only during the call.
// Handlers must not read past its end: a reply may be shorter than its layout.
using ReplyPayload = std::span<const std::uint8_t>;

class LinkClient {
public:
    virtual void AddLog(const QString& text) = 0;

    // Queue indicator: the bar's maximum is set only when commands are pushed; the position (and the
    // counter, which always shows the same number) on every change of the queue.
    virtual void SetQueueMaximum(int maximum) = 0;
    virtual void SetQueuePosition(int position) = 0;

    // The refresh command, run once at the first Poll of the run.
    virtual void ToolButton1Click() = 0;
    // Queues GetFileCount (after EraseFiles and AddFile replies).
    virtual void RequestStatus() = 0;

    virtual void OnFileCountReply(ReplyPayload payload) = 0;
    virtual void OnFileInfoReply(ReplyPayload payload) = 0;
    virtual void OnFreeSpaceReply(ReplyPayload payload) = 0;
    virtual void OnVerifyReply(ReplyPayload payload) = 0;
    virtual void OnReadConstantsReply(ReplyPayload payload) = 0;

protected:
    ~LinkClient() = default;
};

// What the queue and the dispatcher need of the serial link itself.
class LinkPort {
public:
    // Hands a whole frame to the port; false when the port did not take it.
    virtual bool WritePort(const std::uint8_t* data, int count) = 0;
    // Closes the port if open and empties the queue.
    virtual void CloseLink() = 0;
    // Disables and re-enables the 10-second watchdog.
    virtual void RestartWatchdog() = 0;

protected:
    ~LinkPort() = default;
};
