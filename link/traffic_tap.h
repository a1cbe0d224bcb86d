// A listener on the serial port for traffic traces: every frame written and every chunk read, with the
// time it happened, and the port's opens and closes. The link never depends on one being there.
#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>

// The clock of a tap's times: monotonic microseconds, comparable across threads of one process.
inline std::int64_t TapClockMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Called on the port's thread, after a write the port took and before a read chunk is scanned, so the
// order of calls is the order of cause and effect on the line.
class TrafficTap {
public:
    virtual ~TrafficTap() = default;

    virtual void Written(const std::uint8_t* data, std::size_t count, std::int64_t atMicros) = 0;
    virtual void Read(const std::uint8_t* data, std::size_t count, std::int64_t atMicros) = 0;
    virtual void Opened(const QString& device, std::int64_t atMicros) = 0;
    virtual void Closed(std::int64_t atMicros) = 0;
    // The device went away while open (unplugged adapter, hung-up line).
    virtual void Lost(std::int64_t atMicros) = 0;
};
