// Routes every intact frame by its Type: a Poll is answered with the head command, a reply retires the
// head when it matches and reaches the handler of the subsystem that owns its type.
#pragma once

#include "link/rx_scanner.h"

class CommandQueue;
class LinkClient;
class LinkPort;

class ReplyDispatcher final : public FrameSink {
public:
    ReplyDispatcher(CommandQueue& queue, LinkClient& client, LinkPort& port)
        : queue_(queue), client_(client), port_(port) {}

    void DispatchFrame(const std::uint8_t* frame) override;

    // Set by the first Poll of the run and never cleared: the automatic refresh happens once per run.
    bool LinkUp = false;

private:
    void OnPoll();

    CommandQueue& queue_;
    LinkClient& client_;
    LinkPort& port_;
};
