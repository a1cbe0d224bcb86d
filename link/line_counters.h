// What the line did during a run: damage the receiver skipped, replies that matched nothing, and the
// frames sent again or replaced by a check.
#pragma once

#include <cstdint>

struct LineCounters {
    std::int64_t commandsSent = 0;     // commands sent for the first time
    std::int64_t bytesSkipped = 0;     // bytes outside any intact frame (noise, damaged frames)
    std::int64_t checksumFailures = 0; // signatures whose frame failed its checksum
    std::int64_t unmatchedReplies = 0; // replies that retired nothing
    std::int64_t unusedTypes = 0;      // frames of a type the link does not use
    std::int64_t stalePolls = 0;       // polls left unanswered: older than another one, or maybe crossed
    std::int64_t resends = 0;          // commands sent again (each also counted in commandsSent once)
    std::int64_t storeChecks = 0;      // GetFileCount checks sent in place of a file-store command
};
