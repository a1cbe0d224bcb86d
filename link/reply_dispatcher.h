// Routes every intact frame by its Type: a Poll may be answered with the head command; a reply is matched
// to the frame it answers, and the head's own reply reaches the handlers before the head is retired.
#pragma once

#include "link/delivery_guard.h"
#include "link/reply_payload.h"
#include "link/rx_scanner.h"

class CommandQueue;
class LinkLog;
class LinkPort;
class ReplyHandlers;
struct LineCounters;

class ReplyDispatcher final : public FrameSink {
public:
    ReplyDispatcher(CommandQueue& queue, ReplyHandlers& handlers, LinkLog& log, LinkPort& port,
                    LineCounters& counters)
        : queue_(queue), handlers_(handlers), log_(log), port_(port), counters_(counters),
          guard_(queue, port, counters) {}

    void DispatchFrame(FrameView frame) override;
    void EndOfChunk() override;

    DeliveryGuard& guard() { return guard_; }
    const DeliveryGuard& guard() const { return guard_; }

    // Set by the first Poll of the run and never cleared: "Установлена связь с модемом." once per run.
    bool LinkUp = false;

private:
    void OnPoll();
    // The head's reply: the handlers see it, then the head is retired (unless a handler ended the job).
    void Accept(std::uint8_t type, ReplyPayload payload);
    void OnCheckReply(const DeliveryGuard::Purpose& check, std::uint8_t type, ReplyPayload payload);

    CommandQueue& queue_;
    ReplyHandlers& handlers_;
    LinkLog& log_;
    LinkPort& port_;
    LineCounters& counters_;
    DeliveryGuard guard_;
};
