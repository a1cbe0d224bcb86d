// When a frame may go out so that every command reaches the modem's memory exactly once on a line that
// loses, damages and delays frames: one frame in flight, the newest of several polls, no poll answered
// that may have crossed our answer, and a check of the file count before a file command is sent again.
#pragma once

#include "link/command_queue.h"

#include <cstdint>
#include <optional>

class LinkPort;
struct LineCounters;

class DeliveryGuard {
public:
    // A head the modem keeps polling past without answering ends the job after this long.
    static constexpr std::int64_t UnansweredMs = 10000;

    DeliveryGuard(CommandQueue& queue, LinkPort& port, LineCounters& counters)
        : queue_(queue), port_(port), counters_(counters) {}

    // A Poll arrived. Whether it is answered is decided at the end of its chunk. True when the head has
    // gone out and stayed unanswered for UnansweredMs.
    bool OnPoll(std::int64_t nowMs);
    // A reply to one of our commands arrived: one frame fewer in flight, and a poll before it in the same
    // chunk was sent before the modem got our frame, so it is not answered.
    void OnReply();
    // The chunk is scanned: answers its newest poll when nothing may still be in flight.
    void EndOfChunk(std::int64_t nowMs);
    // The port was closed: nothing is in flight any more. What was sent stays known, so a head that went
    // out before is not sent blindly again after a reopen; its unanswered time starts again then.
    void Reset();

    // The present head has gone out at least once (a reply may retire it).
    bool HeadSent() const { return sentSeq_ && *sentSeq_ == queue_.headSeq(); }

    // The file count as last reported, followed through the file commands the modem acknowledged since.
    void SetFileCount(int count) { fileCount_ = count; }
    void FileCountChanged(int step) {
        if (fileCount_)
            *fileCount_ += step;
    }
    std::optional<int> FileCount() const { return fileCount_; }

    // A GetFileCount check stands in for the head in flight.
    bool Checking() const { return checkSeq_ && *checkSeq_ == queue_.headSeq(); }
    enum class Verdict {
        NotDone, // unchanged: the command did not reach the modem; it goes out again
        Done,    // changed by exactly the command's step: as if its reply had come
        Unknown, // anything else: nobody can say what the modem holds
    };
    // The check's reply: the file count now.
    Verdict CheckResult(int count);

private:
    void Transmit(std::int64_t nowMs);

    CommandQueue& queue_;
    LinkPort& port_;
    LineCounters& counters_;

    // The poll waiting for the end of its chunk, and the head as it stood when that poll arrived
    // (nullopt: the queue was empty, so the poll gets no answer whatever is queued by then).
    bool pollPending_ = false;
    std::optional<std::uint64_t> pollHead_;
    int outstanding_ = 0; // frames sent whose replies have not come
    int quietChunks_ = 0; // chunks ending in a poll since the last frame sent or reply received
    std::optional<std::uint64_t> sentSeq_;    // the head that went out last
    std::int64_t firstSentMs_ = 0;            // when that head first went out
    bool linkReopened_ = false;               // the port closed since: that head's time starts again
    std::optional<std::uint64_t> checkSeq_;   // the head a check is in flight for
    std::optional<int> checkBaseline_;        // the file count before that head's command
    int checkCopies_ = 0;                     // checks sent for that head
    std::optional<std::uint64_t> notDoneSeq_; // a check showed this head was not carried out
    std::optional<int> fileCount_;
};
