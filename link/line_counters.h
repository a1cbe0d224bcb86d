// What the line did during a run: damage the receiver skipped, replies that matched nothing, and the
// frames sent again or sent to settle what an earlier frame did.
#pragma once

#include <cstdint>

struct LineCounters {
    std::int64_t commandsSent = 0;     // commands sent for the first time
    std::int64_t bytesSent = 0;        // every byte handed to the port
    std::int64_t bytesReceived = 0;    // every byte read from the port
    std::int64_t bytesSkipped = 0;     // bytes outside any intact frame (noise, damaged frames)
    std::int64_t checksumFailures = 0; // signatures whose frame failed its checksum
    std::int64_t unmatchedReplies = 0; // replies that answer no frame of ours still on its way
    std::int64_t duplicateReplies = 0; // replies to a copy of a command already answered
    std::int64_t unusedTypes = 0;      // frames of a type the link does not use
    std::int64_t stalePolls = 0;       // polls left unanswered: older than another one, or maybe crossed
    std::int64_t resends = 0;          // commands sent again (each also counted in commandsSent once)
    std::int64_t storeChecks = 0;      // GetFileCount checks sent to learn what a file command did
    std::int64_t barriers = 0;         // read-only frames sent so that no earlier frame can still answer
    std::int64_t identityChecks = 0;   // ReadConstants sent to learn which panel answers on the port

    // What happened between two readings.
    LineCounters operator-(const LineCounters& before) const {
        LineCounters d;
        d.commandsSent = commandsSent - before.commandsSent;
        d.bytesSent = bytesSent - before.bytesSent;
        d.bytesReceived = bytesReceived - before.bytesReceived;
        d.bytesSkipped = bytesSkipped - before.bytesSkipped;
        d.checksumFailures = checksumFailures - before.checksumFailures;
        d.unmatchedReplies = unmatchedReplies - before.unmatchedReplies;
        d.duplicateReplies = duplicateReplies - before.duplicateReplies;
        d.unusedTypes = unusedTypes - before.unusedTypes;
        d.stalePolls = stalePolls - before.stalePolls;
        d.resends = resends - before.resends;
        d.storeChecks = storeChecks - before.storeChecks;
        d.barriers = barriers - before.barriers;
        d.identityChecks = identityChecks - before.identityChecks;
        return d;
    }
};
