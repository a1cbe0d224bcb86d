// What the link asks of the program around it: a log and the queue indicator, the serial line and its
// watchdog, and the handlers of the subsystems that own the reply types.
#pragma once

#include "link/reply_payload.h"

#include <QString>

#include <cstdint>

class LinkLog {
public:
    virtual void AddLog(const QString& text) = 0;
    // Queue indicator: the bar's maximum is set only when commands are pushed; the position (and the
    // counter, which always shows the same number) on every change of the queue.
    virtual void SetQueueMaximum(int maximum) = 0;
    virtual void SetQueuePosition(int position) = 0;

protected:
    ~LinkLog() = default;
};

class LinkPort {
public:
    // Hands a whole frame to the port; false when the port did not take it.
    virtual bool WritePort(const std::uint8_t* data, int count) = 0;
    // The last queued command was answered ("Операция успешно завершена." is logged): closes the link.
    virtual void JobCompleted() = 0;
    // Disables and re-enables the 10-second watchdog.
    virtual void RestartWatchdog() = 0;
    // A monotonic clock in milliseconds.
    virtual std::int64_t NowMs() const = 0;

protected:
    ~LinkPort() = default;
};

class ReplyHandlers {
public:
    // The first Poll of the run: the modem is there, its state is read once by itself.
    virtual void OnLinkUp() = 0;
    // Queues GetFileCount (after EraseFiles and AddFile replies).
    virtual void RequestStatus() = 0;

    virtual void OnFileCountReply(ReplyPayload payload) = 0;
    virtual void OnFileInfoReply(ReplyPayload payload) = 0;
    virtual void OnFreeSpaceReply(ReplyPayload payload) = 0;
    virtual void OnVerifyReply(ReplyPayload payload) = 0;
    virtual void OnReadConstantsReply(ReplyPayload payload) = 0;

    // The modem keeps polling but has not answered the head for the whole watchdog period.
    virtual void OnHeadUnanswered() = 0;
    // A file-store command's reply was lost and the store's file count shows neither "not done" nor
    // "done once": what the modem holds is unknown.
    virtual void OnStoreMismatch() = 0;

protected:
    ~ReplyHandlers() = default;
};
