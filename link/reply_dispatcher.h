// Routes every intact frame by its Type: a Poll may be answered with the head command, a reply retires the
// head when it matches it and reaches the handler of the subsystem that owns its type.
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

    void DispatchFrame(const std::uint8_t* frame) override;
    void EndOfChunk() override;

    DeliveryGuard& guard() { return guard_; }
    const DeliveryGuard& guard() const { return guard_; }

    // Set by the first Poll of the run and never cleared: the automatic refresh happens once per run.
    bool LinkUp = false;

private:
    void OnPoll();
    // The head has gone out, has this type and, where the reply names it, the same offset or file index.
    bool MatchesSentHead(std::uint8_t type, ReplyPayload payload, bool keyed) const;
    // What a reply that matches the head does, in the table's order (also when a check stands in for it).
    void Accept(std::uint8_t type, ReplyPayload payload);
    void OnCheckReply(ReplyPayload payload);

    CommandQueue& queue_;
    ReplyHandlers& handlers_;
    LinkLog& log_;
    LinkPort& port_;
    LineCounters& counters_;
    DeliveryGuard guard_;
};
