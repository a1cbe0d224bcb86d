// Receive side of the link: a fixed reassembly buffer and the scanner that finds intact frames in it.
#pragma once

#include "link/frame.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct LineCounters;

// Receives each intact frame that carries a Type, valid only during the call.
class FrameSink {
public:
    virtual void DispatchFrame(FrameView frame) = 0;
    // Every frame of one received chunk has been dispatched: what arrived together is known.
    virtual void EndOfChunk() {}

protected:
    ~FrameSink() = default;
};

class RxScanner {
public:
    static constexpr int Capacity = 4096;

    explicit RxScanner(FrameSink& sink, LineCounters* counters = nullptr)
        : sink_(sink), counters_(counters) {}
    RxScanner(const RxScanner&) = delete;
    RxScanner& operator=(const RxScanner&) = delete;

    // Appends one received chunk (any size) and dispatches every complete frame in it. A chunk larger
    // than the free room is taken in slices: a scan leaves at most 260 bytes, so each slice fits and
    // every byte reaches the scanner in order of arrival.
    void Receive(const std::uint8_t* Buffer, std::size_t BufferLength);

    int fillLevel() const { return FillLevel; }
    // Drops every byte not yet dispatched, the rest of the chunk being scanned included: bytes that came
    // through a port now closed belong to no link (a sink may call it while a frame is dispatched).
    void Discard();

private:
    void ScanRxBuffer();
    void CompactRxBuffer();
    void Skip(bool checksumFailed);

    FrameSink& sink_;
    LineCounters* counters_;
    std::array<std::uint8_t, Capacity> RxBuffer{};
    int ScanPos = 0;
    int FillLevel = 0;
    bool discarded_ = false; // since the chunk being received began
};
