// Frame reassembly: skip bytes until a signature with a good checksum, dispatch, compact.
#include "link/rx_scanner.h"

#include "link/frame.h"
#include "link/line_counters.h"

#include <algorithm>
#include <cstring>

void RxScanner::Receive(const std::uint8_t* Buffer, std::size_t BufferLength) {
    discarded_ = false;
    while (BufferLength > 0 && !discarded_) {
        const std::size_t room = static_cast<std::size_t>(Capacity - FillLevel);
        const std::size_t slice = std::min(room, BufferLength);
        std::memcpy(RxBuffer.data() + FillLevel, Buffer, slice);
        FillLevel += static_cast<int>(slice);
        Buffer += slice;
        BufferLength -= slice;
        ScanRxBuffer();
    }
    sink_.EndOfChunk();
}

void RxScanner::ScanRxBuffer() {
    while (ScanPos + MinTypedFrameSize - 1 < FillLevel) {
        const std::uint8_t* at = RxBuffer.data() + ScanPos;
        if (std::memcmp(at, Signature.data(), Signature.size()) != 0) {
            Skip(false);
            continue;
        }
        const FrameView frame(at);
        const int length = frame.length();
        if (ScanPos + frame.size() > FillLevel)
            break; // the rest of this frame has not arrived yet
        if (!IsFrameValid(at)) {
            // Resume one byte after the rejected signature: a good frame may start inside it.
            Skip(true);
            continue;
        }
        // A Length 0 frame has no Type; it is consumed without effect.
        if (length > 0)
            sink_.DispatchFrame(frame);
        if (discarded_)
            return;
        ScanPos += length + FrameOverhead;
        CompactRxBuffer();
    }
    CompactRxBuffer();
}

void RxScanner::Discard() {
    discarded_ = true;
    ScanPos = 0;
    FillLevel = 0;
}

void RxScanner::Skip(bool checksumFailed) {
    ++ScanPos;
    if (counters_) {
        ++counters_->bytesSkipped;
        counters_->checksumFailures += checksumFailed ? 1 : 0;
    }
}

void RxScanner::CompactRxBuffer() {
    if (ScanPos <= 0)
        return;
    std::memmove(RxBuffer.data(), RxBuffer.data() + ScanPos, static_cast<std::size_t>(FillLevel - ScanPos));
    FillLevel -= ScanPos;
    ScanPos = 0;
}
