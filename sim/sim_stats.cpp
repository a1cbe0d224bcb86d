// Run statistics of the simulated modem, printed at exit and saved as JSON.
#include "sim/sim_stats.h"

#include "link/message_types.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// Counts become doubles because that is how JSON numbers are passed here; they stay exact up to
// 2^53.
QJsonObject ByType(const std::map<QString, std::int64_t>& counts) {
    QJsonObject o;
    for (const auto& [name, n] : counts)
        o.insert(name, double(n));
    return o;
}

} // namespace

// One bucket per microsecond below FineLimit, then one per CoarseStep up to CoarseLimit, and a
// last one for everything longer. With limits of 1000 and 2000 and a step of 100 that would be
// 1000 + 10 + 1 = 1011 buckets. The span between the limits should be a multiple of CoarseStep, or
// the longest coarse values would share the last bucket.
LatencyHistogram::LatencyHistogram() : buckets_(FineLimit + (CoarseLimit - FineLimit) / CoarseStep + 1, 0) {}

// The sum and maximum take the exact time, so only percentiles lose precision to the buckets.
void LatencyHistogram::Add(std::int64_t micros) {
    // A negative time would turn into a huge index once cast to size_t.
    micros = std::max<std::int64_t>(micros, 0);
    // Starts from the last bucket, which is kept if neither range below matches.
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

// Nearest-rank percentile: the bucket holding the sample at position ceil(p% of count) in sorted
// order. With 7 samples, p 90 gives 6.3, so the 7th. Without samples the answer is 0.
std::int64_t LatencyHistogram::Percentile(double p) const {
    if (count_ == 0)
        return 0;
    // The lower bound of 1 matters for p = 0: rank 0 would be met by the first bucket even if it
    // is empty.
    const auto rank =
        std::clamp<std::int64_t>(std::int64_t(std::ceil(p / 100.0 * double(count_))), 1, count_);
    std::int64_t seen = 0;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        seen += buckets_[b];
        if (seen < rank)
            continue;
        // The last bucket has no upper end, so the largest time seen stands for all its samples.
        if (b + 1 == buckets_.size())
            return max_;
        // Reverses the index computed in Add. A coarse bucket answers with its lower edge: with
        // FineLimit 1000 and CoarseStep 100, a sample of 1234 is in bucket 1002 and reads back as
        // 1200.
        const std::int64_t value =
            b < FineLimit ? std::int64_t(b) : FineLimit + std::int64_t(b - FineLimit) * CoarseStep;
        return std::min(value, max_);
    }
    return max_;
}

// Counts every command by name, but records only changing ones in runs. Types without an entry in
// the message table are counted and never treated as changes.
void PanelStats::Count(std::uint8_t type, std::int64_t number) {
    const QString name = QString::fromLatin1(MsgTypeName(type));
    ++commands[name];
    const MessageTypeInfo* info = FindMessageType(type);
    if (!info || info->effect == Effect::Reads)
        return;
    // A run goes on until a change of another type; reads in between have already returned and
    // don't split it. Changes numbered 5 and 6, a read, then a change of the same type numbered 8
    // give one run: count 3, first 5, last 8. The new run starts at count 0 because the line below
    // adds this command.
    if (changes.empty() || changes.back().type != name)
        changes.push_back({name, 0, number, number});
    ++changes.back().count;
    changes.back().last = number;
}

std::int64_t PanelStats::commandsTotal() const {
    std::int64_t total = 0;
    for (const auto& [name, n] : commands)
        total += n;
    return total;
}

QJsonObject PanelStats::toJson() const {
    QJsonObject changedByType;
    QJsonArray runs;
    for (const ChangeRun& r : changes) {
        // A type may have several runs, so they are added up; a type not yet present reads as 0.
        // Runs of 3 and 2 with another type between them give 5.
        changedByType.insert(r.type, changedByType.value(r.type).toDouble() + double(r.count));
        runs.append(QJsonObject{{"type", r.type},
                                {"count", double(r.count)},
                                {"first", double(r.first)},
                                {"last", double(r.last)}});
    }
    return QJsonObject{{"commands", ByType(commands)},
                       {"commandsTotal", double(commandsTotal())},
                       {"changes", changedByType},
                       {"changeRuns", runs}};
}

// Adds the panels' counts together by name; a name met for the first time starts from 0.
std::map<QString, std::int64_t> SimStats::commands() const {
    std::map<QString, std::int64_t> all;
    for (const PanelStats& p : panels)
        for (const auto& [name, n] : p.commands)
            all[name] += n;
    return all;
}

std::int64_t SimStats::commandsTotal() const {
    return panels[0].commandsTotal() + panels[1].commandsTotal();
}

QJsonObject SimStats::toJson() const {
    const QJsonObject t{
        {"count", double(turnaround.count())},      {"p50", double(turnaround.Percentile(50))},
        {"p90", double(turnaround.Percentile(90))}, {"p99", double(turnaround.Percentile(99))},
        {"max", double(turnaround.max())},          {"sum", double(turnaround.sum())}};
    const QJsonObject byPanel{{PanelNames[0], panels[0].toJson()}, {PanelNames[1], panels[1].toJson()}};
    // The seed is written as a string, since a JSON number read as a double would round large
    // seeds: 9007199254740993 would come back as 9007199254740992.
    return QJsonObject{{"seed", QString::number(seed)},
                       {"polls", double(polls)},
                       {"commands", ByType(commands())},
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
                       {"turnaroundMicros", t},
                       {"panels", byPanel},
                       {"cableMoves", double(cableMoves)},
                       {"connected", PanelNames[connected]},
                       {"framesLostInMoves", double(framesLostInMoves)},
                       {"bytesLostInGaps", double(bytesLostInGaps)}};
}

// The command lines here cover both panels together; the split by panel follows only if the cable
// was moved.
QString SimStats::toText() const {
    QString s = QStringLiteral("modem-sim statistics (seed %1)\n").arg(seed);
    s += QStringLiteral("  polls sent: %1\n").arg(polls);
    s += QStringLiteral("  commands handled: %1\n").arg(commandsTotal());
    for (const auto& [name, n] : commands())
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
    if (cableMoves > 0) {
        s += QStringLiteral("  cable moves: %1, ending on panel %2; lost in the moves: %3 host frames, %4 "
                            "bytes\n")
                 .arg(cableMoves)
                 .arg(QString::fromLatin1(PanelNames[connected]))
                 .arg(framesLostInMoves)
                 .arg(bytesLostInGaps);
        for (std::size_t i = 0; i < panels.size(); ++i) {
            // Run counts hold only changing commands, while commandsTotal includes reads as well.
            std::int64_t changing = 0;
            for (const PanelStats::ChangeRun& r : panels[i].changes)
                changing += r.count;
            s += QStringLiteral("    panel %1: %2 commands, %3 of them changing it\n")
                     .arg(QString::fromLatin1(PanelNames[i]))
                     .arg(panels[i].commandsTotal())
                     .arg(changing);
        }
    }
    return s;
}
