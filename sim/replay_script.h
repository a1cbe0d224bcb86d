// A recorded trace turned into what a replayed modem does: the modem-to-host bytes in order, each with what
// must have happened first (the host's open of the port, the host frames before it) and its recorded gap.
#pragma once

#include "trace/trace_format.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

struct ReplayStep {
    // What the gap counts from: the host's open of the port, the last host frame before the step, or the
    // step before it; whichever came last in the trace.
    enum class After { Open, HostFrame, Step };

    int open = 1;       // the host's open of the port the bytes were read in (1: the first)
    int hostFrames = 0; // host frames that came before the bytes
    After after = After::Open;
    std::int64_t gapMicros = 0;
    QByteArray bytes;    // one write: everything the host read in one go
    bool hangUp = false; // the device went away here: the line is hung up instead

    bool operator==(const ReplayStep&) const = default;
};

struct ReplayScript {
    QList<ReplayStep> steps;
    QList<QByteArray> hostFrames; // what the host sent, in order, to compare the replay's host against
};

ReplayScript BuildReplayScript(const QList<TraceRecord>& records);
