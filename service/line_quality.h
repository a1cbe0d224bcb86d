// How well the line carried a job: its counters against the line's bound, the least time its bytes can take
// at 1,000,000 baud 8O1 (11 µs a byte). The modem and the host take turns on the line, so the bytes of both
// directions add up.
#pragma once

#include "link/line_counters.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

struct LineQuality {
    static constexpr double MicrosPerByte = 11.0;
    // A line is poor when its resends and checksum failures together pass this share of the commands sent,
    // and at least PoorMinimum of them: one resend in a short refresh is chance, not a fault.
    static constexpr int PoorPercent = 2;
    static constexpr int PoorMinimum = 3;
    // A job at this share of the bound or more ran at the line's full speed: the host's turnarounds on a
    // real line cost about 7 %; much less than this points at a slow adapter or a loaded machine.
    static constexpr double FullSpeed = 0.8;

    LineCounters traffic;
    std::int64_t elapsedMs = 0;

    double BoundMs() const;
    // The bound over the time the job took: 1 is the line's own speed. nullopt when nothing went either way.
    std::optional<double> Speed() const;
    bool Poor() const;
    // Several jobs as one: counters and times added.
    LineQuality& operator+=(const LineQuality& other);
};

// {"bytes_sent", "bytes_received", "elapsed_ms", "bound_ms", "speed", "commands", "resends",
//  "checksum_failures", "bytes_skipped", "stale_polls", "store_checks", "barriers", "poor"}
QJsonObject LineQualityJson(const LineQuality& quality);
// One line for the command line's -v and the window's tool tip.
QString LineQualitySummary(const LineQuality& quality);
// The short form for the window's status bar.
QString LineQualityField(const LineQuality& quality);
