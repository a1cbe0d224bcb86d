// Run statistics of the simulated modem, printed at exit and saved as JSON.
#include "sim/sim_stats.h"

#include <algorithm>
#include <cmath>

LatencyHistogram::LatencyHistogram() : buckets_(FineLimit + (CoarseLimit - FineLimit) / CoarseStep + 1, 0) {}

void LatencyHistogram::Add(std::int64_t micros) {
    micros = std::max<std::int64_t>(micros, 0);
    std::size_t bucket = buckets_.size() - 1;
    if (micros < FineLimit)
        bucket = std::size_t(micros);
    else if (micros < CoarseLimit)
        bucket = std::size_t(FineLimit + (micros - FineLimit) / CoarseStep);
    ++buckets_[bucket];
    ++count_;
    sum_ += micros;
    max_ = std::max(max_, micros);
}

std::int64_t LatencyHistogram::Percentile(double p) const {
    if (count_ == 0)
        return 0;
    const auto rank =
        std::clamp<std::int64_t>(std::int64_t(std::ceil(p / 100.0 * double(count_))), 1, count_);
    std::int64_t seen = 0;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        seen += buckets_[b];
        if (seen < rank)
            continue;
        if (b + 1 == buckets_.size())
            return max_;
        const std::int64_t value =
            b < FineLimit ? std::int64_t(b) : FineLimit + std::int64_t(b - FineLimit) * CoarseStep;
        return std::min(value, max_);
    }
    return max_;
}

std::int64_t SimStats::commandsTotal() const {
    std::int64_t total = 0;
    for (const auto& [name, n] : commands)
        total += n;
    return total;
}

QJsonObject SimStats::toJson() const {
    QJsonObject byType;
    for (const auto& [name, n] : commands)
        byType.insert(name, double(n));
    const QJsonObject t{
        {"count", double(turnaround.count())},      {"p50", double(turnaround.Percentile(50))},
        {"p90", double(turnaround.Percentile(90))}, {"p99", double(turnaround.Percentile(99))},
        {"max", double(turnaround.max())},          {"sum", double(turnaround.sum())}};
    return QJsonObject{{"seed", QString::number(seed)},
                       {"polls", double(polls)},
                       {"commands", byType},
                       {"commandsTotal", double(commandsTotal())},
                       {"repliesDropped", double(repliesDropped)},
                       {"framesCorrupted", double(framesCorrupted)},
                       {"noiseBursts", double(noiseBursts)},
                       {"hostFramesLost", double(hostFramesLost)},
                       {"pollsCrossed", double(pollsCrossed)},
                       {"pollBursts", double(pollBursts)},
                       {"pollPileups", double(pollPileups)},
                       {"stalls", double(stalls)},
                       {"stallMicros", double(stallMicros)},
                       {"bytesLost", double(bytesLost)},
                       {"bytesWritten", double(bytesWritten)},
                       {"bytesRead", double(bytesRead)},
                       {"paceLateMicros", double(paceLateNanos / 1000)},
                       {"turnaroundMicros", t}};
}

QString SimStats::toText() const {
    QString s = QStringLiteral("modem-sim statistics (seed %1)\n").arg(seed);
    s += QStringLiteral("  polls sent: %1\n").arg(polls);
    s += QStringLiteral("  commands handled: %1\n").arg(commandsTotal());
    for (const auto& [name, n] : commands)
        s += QStringLiteral("    %1: %2\n").arg(name).arg(n);
    s += QStringLiteral(
             "  faults: %1 replies dropped, %2 frames corrupted, %3 noise bursts; %4 bytes not taken\n")
             .arg(repliesDropped)
             .arg(framesCorrupted)
             .arg(noiseBursts)
             .arg(bytesLost);
    s += QStringLiteral(
             "  line faults: %1 host frames lost, %2 polls crossed, %3 poll bursts, %4 poll pile-ups\n")
             .arg(hostFramesLost)
             .arg(pollsCrossed)
             .arg(pollBursts)
             .arg(pollPileups);
    s += QStringLiteral("  stalls: %1 host frames taken late, %2 ms in all\n")
             .arg(stalls)
             .arg(stallMicros / 1000);
    s += QStringLiteral("  bytes on the line: %1 sent, %2 received\n").arg(bytesWritten).arg(bytesRead);
    s += QStringLiteral(
             "  turnaround (end of Poll to complete answer), us: count %1, p50 %2, p90 %3, p99 %4, max %5\n")
             .arg(turnaround.count())
             .arg(turnaround.Percentile(50))
             .arg(turnaround.Percentile(90))
             .arg(turnaround.Percentile(99))
             .arg(turnaround.max());
    return s;
}
