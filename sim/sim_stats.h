// What the simulated modem counts during a run: polls, commands by type, faults, and the host's
// turnaround from the end of a Poll to its complete answer.
#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// Microsecond latencies in fixed memory: exact below 10 ms, 100 µs steps up to 1 s, beyond that only
// the maximum is exact.
class LatencyHistogram {
public:
    LatencyHistogram();
    void Add(std::int64_t micros);
    std::int64_t count() const { return count_; }
    std::int64_t max() const { return max_; }
    // Exact, whatever the bucket: the host's whole share of a run's time.
    std::int64_t sum() const { return sum_; }
    // Nearest-rank percentile (p in 0..100); 0 when empty.
    std::int64_t Percentile(double p) const;

private:
    static constexpr int FineLimit = 10'000;
    static constexpr int CoarseStep = 100;
    static constexpr int CoarseLimit = 1'000'000;
    std::vector<std::int64_t> buckets_;
    std::int64_t count_ = 0;
    std::int64_t max_ = 0;
    std::int64_t sum_ = 0;
};

// What one of the panels a moved cable reaches carried out.
struct PanelStats {
    // A run of changing commands of one type, by the modem's command numbers (from 1, over both panels).
    struct ChangeRun {
        QString type;
        std::int64_t count = 0;
        std::int64_t first = 0;
        std::int64_t last = 0;
    };

    std::map<QString, std::int64_t> commands; // by type name
    // The commands that change the panel, in order; reads between two of one type do not cut their run.
    std::vector<ChangeRun> changes;

    // Counts a command carried out as the modem's `number`th.
    void Count(std::uint8_t type, std::int64_t number);
    std::int64_t commandsTotal() const;
    QJsonObject toJson() const;
};

struct SimStats {
    static constexpr const char* PanelNames[] = {"A", "B"};

    std::uint64_t seed = 0;
    std::int64_t polls = 0;
    std::int64_t repliesDropped = 0;
    std::int64_t framesCorrupted = 0;
    std::int64_t noiseBursts = 0;
    std::int64_t hostFramesLost = 0; // taken in damaged: neither carried out nor answered
    std::int64_t pollsCrossed = 0;   // Polls sent just before a host frame was taken in
    std::int64_t pollBursts = 0;     // runs of 2 to 4 Polls; each Poll also counts in polls
    std::int64_t pollPileups = 0;    // Polls followed by 2 to 4 more a few ms apart; each counts in polls
    std::int64_t stalls = 0;         // host frames taken only after a stall
    std::int64_t stallMicros = 0;    // the stalls' lengths, added up
    std::int64_t bytesLost = 0;      // the host did not take them (its buffer was full)
    // Everything that crossed the line, noise included: what the run costs on a real line.
    std::int64_t bytesWritten = 0;
    std::int64_t bytesRead = 0;
    // How much later than due each paced write ended, or each read was taken in, added up.
    std::int64_t paceLateNanos = 0;
    LatencyHistogram turnaround;
    // The cable moved from panel to panel: how often, which panel it ended on, and what the moves lost.
    std::array<PanelStats, 2> panels;
    std::int64_t cableMoves = 0;
    int connected = 0;                  // index into panels
    std::int64_t framesLostInMoves = 0; // host commands read and not yet taken when the cable moved
    std::int64_t bytesLostInGaps = 0;   // host bytes sent while the cable led nowhere

    // Over both panels, by type name.
    std::map<QString, std::int64_t> commands() const;
    std::int64_t commandsTotal() const;
    QJsonObject toJson() const;
    QString toText() const;
};
