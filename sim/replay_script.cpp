// From records to steps: bytes the host read together (one chunk, one time) go out in one write, so the
// host reads them together again.
#include "sim/replay_script.h"

#include "link/frame.h"

#include <algorithm>

ReplayScript BuildReplayScript(const QList<TraceRecord>& records) {
    using Kind = TraceRecord::Kind;
    ReplayScript script;
    int opens = 0;
    ReplayStep::After after = ReplayStep::After::Open;
    std::int64_t since = 0;         // time of the record the next gap counts from
    bool lastWasModemBytes = false; // the previous record was modem bytes, still open for merging
    std::int64_t lastModemAt = -1;
    for (const TraceRecord& r : records) {
        const bool modemBytes =
            r.direction == TraceDirection::ModemToHost && (r.kind == Kind::Frame || r.kind == Kind::Damaged);
        if (modemBytes) {
            if (lastWasModemBytes && r.micros == lastModemAt) {
                script.steps.last().bytes += r.bytes;
                continue;
            }
            ReplayStep s;
            s.open = std::max(opens, 1);
            s.hostFrames = int(script.hostFrames.size());
            s.after = after;
            s.gapMicros = r.micros - since;
            s.bytes = r.bytes;
            script.steps.append(s);
            after = ReplayStep::After::Step;
            since = lastModemAt = r.micros;
            lastWasModemBytes = true;
            continue;
        }
        lastWasModemBytes = false;
        // The modem's scanner passes over a frame of Length 0 as the host's does, so it is not counted.
        if (r.direction == TraceDirection::HostToModem && r.kind == Kind::Frame &&
            FrameView(r.bytes.constData()).typed()) {
            script.hostFrames.append(r.bytes);
            after = ReplayStep::After::HostFrame;
            since = r.micros;
        } else if (r.kind == Kind::Open) {
            ++opens;
            after = ReplayStep::After::Open;
            since = r.micros;
        } else if (r.kind == Kind::Lost) {
            ReplayStep s;
            s.open = std::max(opens, 1);
            s.hostFrames = int(script.hostFrames.size());
            s.after = after;
            s.gapMicros = r.micros - since;
            s.hangUp = true;
            script.steps.append(s);
            after = ReplayStep::After::Step;
            since = r.micros;
        }
    }
    return script;
}
