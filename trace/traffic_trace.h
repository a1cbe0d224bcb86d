// A traffic trace being recorded: the port's tap that writes every frame of both directions, reassembled,
// as one line of the trace format (trace_format.h).
#pragma once

#include "link/traffic_tap.h"
#include "trace/frame_splitter.h"
#include "trace/trace_format.h"

#include <QIODevice>
#include <QString>

#include <memory>

class TrafficTrace final : public TrafficTap {
public:
    // Lines go to `out`, which must be open for writing; the trace's time starts at `startMicros` (the tap's
    // clock).
    explicit TrafficTrace(std::unique_ptr<QIODevice> out, std::int64_t startMicros = TapClockMicros());
    ~TrafficTrace() override;
    TrafficTrace(const TrafficTrace&) = delete;
    TrafficTrace& operator=(const TrafficTrace&) = delete;

    // A new trace in the file at `path` (replaced if it exists); null with the reason when it cannot be made.
    static std::unique_ptr<TrafficTrace> Open(const QString& path, QString* error);
    // A trace into the file that OSTRAND_TRACE names; null when the variable is unset or the file cannot be
    // made (said on the ostrand.port category).
    static std::unique_ptr<TrafficTrace> FromEnvironment();

    // TrafficTap. Times are the tap's clock (TapClockMicros); the trace counts from its own start.
    void Written(const std::uint8_t* data, std::size_t count, std::int64_t atMicros) override;
    void Read(const std::uint8_t* data, std::size_t count, std::int64_t atMicros) override;
    void Opened(const QString& device, std::int64_t atMicros) override;
    void Closed(std::int64_t atMicros) override;
    void Lost(std::int64_t atMicros) override;

    // Writes what is buffered to the device.
    void Flush();

private:
    void Bytes(FrameSplitter& splitter, TraceDirection direction, const std::uint8_t* data, std::size_t count,
               std::int64_t atMicros);
    void Port(TraceRecord record, std::int64_t atMicros);
    void Append(const TraceRecord& record);
    std::int64_t Since(std::int64_t atMicros);

    std::unique_ptr<QIODevice> out_;
    FrameSplitter fromHost_;
    FrameSplitter fromModem_;
    std::int64_t start_;
    std::int64_t last_ = 0;      // times never go back, even across threads' clocks
    std::int64_t lastFlush_ = 0; // trace time of the last flush
    QByteArray buffer_;
    bool failed_ = false;
};
