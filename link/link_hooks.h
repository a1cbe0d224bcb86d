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
    // Disables and re-enables the 10-second watchdog.
    virtual void RestartWatchdog() = 0;
    // A monotonic clock in milliseconds.
    virtual std::int64_t NowMs() const = 0;

protected:
    ~LinkPort() = default;
};

class ReplyHandlers {
public:
    // Every Poll that keeps the link (after the link's own checks); the first of the run is logged first.
    virtual void OnPoll() = 0;
    // The head command's reply (or, for a file command whose reply was lost, the proof that the modem
    // carried it out: then the payload is empty). Runs before the head is retired, so the commands it
    // queues keep the queue from running empty in between.
    virtual void OnHeadReply(std::uint8_t type, ReplyPayload payload) = 0;
    // The head was retired.
    virtual void OnHeadRetired() = 0;

    // The modem keeps polling but has not answered the head for the whole watchdog period.
    virtual void OnHeadUnanswered() = 0;
    // A file-store command's reply was lost and the store's file count shows neither "not done" nor
    // "done once": what the modem holds is unknown.
    virtual void OnStoreMismatch() = 0;
    // The constants the panel now on the port answered to the identity check the guard was asked for.
    // Nothing else goes out until the handler tells the guard it is answered.
    virtual void OnIdentityReply(ReplyPayload payload) = 0;

protected:
    ~ReplyHandlers() = default;
};
