// The line's figures for a job, added up, judged and put in words.
#include "service/line_quality.h"

#include "texts/service_texts.h"

#include <algorithm>
#include <cmath>

// Sets the bytes a job moved against the time it took. BoundMs turns the byte count into the
// line's own time for them, Speed divides that by the elapsed time, and Poor judges resends and
// failed checksums apart from speed. Jobs are joined with +=, after which the same functions
// describe the sum. The JSON and the texts draw on these results and the raw counters.
double LineQuality::BoundMs() const {
    return double(traffic.bytesSent + traffic.bytesReceived) * MicrosPerByte / 1000.0;
}

std::optional<double> LineQuality::Speed() const {
    if (traffic.bytesSent + traffic.bytesReceived == 0)
        return std::nullopt;
    // A job shorter than a millisecond counts as one: the clock's step, not a line faster than its bound.
    return BoundMs() / double(std::max<std::int64_t>(elapsedMs, 1));
}

bool LineQuality::Poor() const {
    const std::int64_t troubles = traffic.resends + traffic.checksumFailures;
    // The share of the commands sent matters only once it exceeds PoorMinimum; with no commands
    // the limit is PoorMinimum itself.
    return troubles >= std::max<std::int64_t>(PoorMinimum, traffic.commandsSent * PoorPercent / 100);
}

LineQuality& LineQuality::operator+=(const LineQuality& other) {
    LineCounters& t = traffic;
    const LineCounters& o = other.traffic;
    t.commandsSent += o.commandsSent;
    t.bytesSent += o.bytesSent;
    t.bytesReceived += o.bytesReceived;
    t.bytesSkipped += o.bytesSkipped;
    t.checksumFailures += o.checksumFailures;
    t.unmatchedReplies += o.unmatchedReplies;
    t.duplicateReplies += o.duplicateReplies;
    t.unusedTypes += o.unusedTypes;
    t.stalePolls += o.stalePolls;
    t.resends += o.resends;
    t.storeChecks += o.storeChecks;
    t.barriers += o.barriers;
    // Time adds up like the bytes, so the speed of a sum is weighted: bounds of 90 and 30 ms in
    // 100 and 300 ms give 120 / 400 = 0.3, not the mean 0.5.
    elapsedMs += other.elapsedMs;
    return *this;
}

QJsonObject LineQualityJson(const LineQuality& q) {
    const LineCounters& t = q.traffic;
    // Empty when no bytes moved, and then written as null, so a script can tell it from a speed of
    // 0.
    const std::optional<double> speed = q.Speed();
    return QJsonObject{
        {QStringLiteral("bytes_sent"), qint64(t.bytesSent)},
        {QStringLiteral("bytes_received"), qint64(t.bytesReceived)},
        {QStringLiteral("elapsed_ms"), qint64(q.elapsedMs)},
        {QStringLiteral("bound_ms"), std::round(q.BoundMs() * 10.0) / 10.0},
        {QStringLiteral("speed"), speed ? QJsonValue(std::round(*speed * 1000.0) / 1000.0) : QJsonValue()},
        {QStringLiteral("commands"), qint64(t.commandsSent)},
        {QStringLiteral("resends"), qint64(t.resends)},
        {QStringLiteral("checksum_failures"), qint64(t.checksumFailures)},
        {QStringLiteral("bytes_skipped"), qint64(t.bytesSkipped)},
        {QStringLiteral("stale_polls"), qint64(t.stalePolls)},
        {QStringLiteral("store_checks"), qint64(t.storeChecks)},
        {QStringLiteral("barriers"), qint64(t.barriers)},
        {QStringLiteral("poor"), q.Poor()},
    };
}

namespace {

std::optional<int> Percent(const LineQuality& q) {
    const std::optional<double> speed = q.Speed();
    // Rounded to the nearest whole percent: a ratio of 0.456 gives 46.
    return speed ? std::optional(int(std::lround(*speed * 100.0))) : std::nullopt;
}

} // namespace

QString LineQualitySummary(const LineQuality& q) {
    const LineCounters& t = q.traffic;
    return Texts::LineSummary(t.bytesSent, t.bytesReceived, q.elapsedMs, Percent(q), t.resends,
                              t.checksumFailures, t.bytesSkipped, t.stalePolls, t.storeChecks, t.barriers);
}

QString LineQualityField(const LineQuality& q) {
    const std::optional<double> speed = q.Speed();
    // FullSpeed is compared with the unrounded ratio, and a job without bytes does not count as
    // full speed.
    return Texts::LineField(Percent(q), speed && *speed >= LineQuality::FullSpeed, q.traffic.resends,
                            q.traffic.checksumFailures);
}
