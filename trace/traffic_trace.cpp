// Recording a trace on the link's own thread: lines are gathered in memory and written out every so often
// and at every close, so the poll path pays for formatting, not for a disk write per frame.
#include "trace/traffic_trace.h"

#include "link/log_categories.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

namespace {

// A crash loses at most this much of the trace.
constexpr std::int64_t FlushEveryMicros = 200'000;
// Bounds what gathers between timed flushes in a burst. It is tested after a whole chunk has been
// added, so the buffer can pass it by that chunk's lines.
constexpr qsizetype FlushAtBytes = 64 * 1024;

} // namespace

TrafficTrace::TrafficTrace(std::unique_ptr<QIODevice> out, std::int64_t startMicros)
    : out_(std::move(out)), start_(startMicros) {
    // The wall-clock start goes into a comment line, which ParseTrace skips; record times count
    // from start_. Flushing at once gives even a trace without traffic its header.
    buffer_ = TraceHeader() + "# started " +
              QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + '\n';
    Flush();
}

// Bytes still held for an unfinished frame are recorded as damaged. No clock reading comes with
// them, so they take the last time seen, which keeps the order. The flush must come last to
// include them.
TrafficTrace::~TrafficTrace() {
    for (const FrameSplitter::Piece& p : fromHost_.Finish())
        Append(TraceRecord{TraceRecord::Kind::Damaged, TraceDirection::HostToModem, last_, p.bytes, {}});
    for (const FrameSplitter::Piece& p : fromModem_.Finish())
        Append(TraceRecord{TraceRecord::Kind::Damaged, TraceDirection::ModemToHost, last_, p.bytes, {}});
    Flush();
}

std::unique_ptr<TrafficTrace> TrafficTrace::Open(const QString& path, QString* error) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file->errorString();
        return nullptr;
    }
    // The trace takes ownership of the open file, and its time starts now, by the default
    // argument.
    return std::make_unique<TrafficTrace>(std::move(file));
}

std::unique_ptr<TrafficTrace> TrafficTrace::FromEnvironment() {
    const QString path = qEnvironmentVariable("OSTRAND_TRACE");
    if (path.isEmpty())
        return nullptr;
    QString error;
    std::unique_ptr<TrafficTrace> trace = Open(path, &error);
    if (!trace)
        qCWarning(lcPort) << "OSTRAND_TRACE: cannot write" << path << ":" << error;
    return trace;
}

void TrafficTrace::Written(const std::uint8_t* data, std::size_t count, std::int64_t atMicros) {
    // Each direction has its own splitter, so a frame half received is not mixed with bytes sent
    // meanwhile.
    Bytes(fromHost_, TraceDirection::HostToModem, data, count, atMicros);
}

void TrafficTrace::Read(const std::uint8_t* data, std::size_t count, std::int64_t atMicros) {
    Bytes(fromModem_, TraceDirection::ModemToHost, data, count, atMicros);
}

void TrafficTrace::Opened(const QString& device, std::int64_t atMicros) {
    // The time 0 is filled in by Port.
    TraceRecord r{TraceRecord::Kind::Open, TraceDirection::Port, 0, {}, device};
    Port(r, atMicros);
}

void TrafficTrace::Closed(std::int64_t atMicros) {
    Port(TraceRecord{TraceRecord::Kind::Close, TraceDirection::Port, 0, {}, {}}, atMicros);
    // Port only buffers, and the flush test in Bytes runs only when more traffic arrives.
    Flush();
}

void TrafficTrace::Lost(std::int64_t atMicros) {
    Port(TraceRecord{TraceRecord::Kind::Lost, TraceDirection::Port, 0, {}, {}}, atMicros);
    Flush();
}

void TrafficTrace::Bytes(FrameSplitter& splitter, TraceDirection direction, const std::uint8_t* data,
                         std::size_t count, std::int64_t atMicros) {
    // Taken once per chunk, so all its pieces share one time. A frame spread over several chunks
    // gets the time of the one that completes it.
    const std::int64_t at = Since(atMicros);
    for (FrameSplitter::Piece& p : splitter.Feed(data, count)) {
        const auto kind = p.frame ? TraceRecord::Kind::Frame : TraceRecord::Kind::Damaged;
        Append(TraceRecord{kind, direction, at, std::move(p.bytes), {}});
    }
    // With the last flush at 100,000, a chunk at 300,000 is written out and one at 299,999 waits,
    // unless the size limit is reached.
    if (at - lastFlush_ >= FlushEveryMicros || buffer_.size() >= FlushAtBytes)
        Flush();
}

void TrafficTrace::Port(TraceRecord record, std::int64_t atMicros) {
    record.micros = Since(atMicros);
    Append(record);
}

void TrafficTrace::Append(const TraceRecord& record) {
    buffer_.append(FormatTraceRecord(record));
}

std::int64_t TrafficTrace::Since(std::int64_t atMicros) {
    // With last_ at 500, a reading 480 after the start still gives 500. Starting from 0, this also
    // rules out negative times, which the reader refuses.
    last_ = std::max(last_, atMicros - start_);
    return last_;
}

void TrafficTrace::Flush() {
    lastFlush_ = last_;
    if (buffer_.isEmpty() || failed_)
        return;
    const qint64 written = out_->write(buffer_);
    if (written != buffer_.size()) {
        // Once: a full disk would otherwise warn at every frame.
        failed_ = true;
        qCWarning(lcPort) << "traffic trace: cannot write:" << out_->errorString();
    }
    buffer_.clear();
    // A file keeps a buffer of its own, which flush() hands to the system. For other devices, such
    // as a QBuffer, the cast gives null and the step is skipped.
    if (auto* file = qobject_cast<QFileDevice*>(out_.get()))
        file->flush();
}
