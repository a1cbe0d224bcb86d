// When a frame may go out, and which of our frames a reply answers, so that every command reaches the
// modem's memory exactly once on a line that loses, damages and delays frames and where stale polls may
// come in one read or in several.
//
// Pacing (what is cheap): one frame in flight; the newest of several polls; a poll that may have crossed
// our frame is not answered; two such polls count as a loss. Pacing may be fooled by stale polls, so it
// only ever decides to send something more; it never decides what the modem did.
//
// Attribution (what is safe): every frame sent stays "unsettled" until a reply proves that no reply to it
// can come any more. The modem answers in order and the line keeps order, so a reply to frame k settles
// every frame sent before k. A reply is matched to the unsettled frames of its type (and key, where the
// reply names its request); frames that could be confused are never in flight together unless they are
// copies sent for the same purpose, so every reply means exactly one thing. A command whose reply did not
// come is judged only after a later frame's reply settled it: an idempotent one is sent again, a file
// command is judged by the file count that a GetFileCount sent after it reports.
//
// Identity (what keeps a change on its panel): when the job must first learn which panel answers (before
// its first change, or after a gap in the polls that a moved cable leaves), nothing goes out but a
// ReadConstants until the job has judged its reply. Its reply also settles every frame sent before it.
#pragma once

#include "link/command_queue.h"
#include "link/message_types.h"
#include "link/reply_payload.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class LinkPort;
struct LineCounters;

class DeliveryGuard {
public:
    // A head the modem keeps polling past without answering ends the job after this long, whether or not
    // anything could be sent for it meanwhile: a job never waits without an end.
    static constexpr std::int64_t UnansweredMs = 10000;

    DeliveryGuard(CommandQueue& queue, LinkPort& port, LineCounters& counters)
        : queue_(queue), port_(port), counters_(counters) {}

    // A Poll arrived. Whether it is answered is decided at the end of its chunk. True when the head has
    // been worked on for UnansweredMs without being answered.
    bool OnPoll(std::int64_t nowMs);

    // Why a frame was sent.
    struct Purpose {
        enum Kind : std::uint8_t {
            Command,  // the queued command `seq` itself
            Check,    // a read sent after command `seq` went out, to settle it (and count the files)
            Clear,    // a read sent before command `seq` goes out, to settle frames it could be confused with
            Identity, // the reads of identity check `seq`: its ReadConstants, and reads that clear its way
        };
        Kind kind = Command;
        std::uint64_t seq = 0;
        // Checks are told apart by the head's sending round: a check sent before the head went out again
        // counts a store that the new copy had not reached yet.
        std::uint32_t round = 0;
        bool operator==(const Purpose&) const = default;
    };
    // What a reply answered: nothing of ours (nullopt), or a frame sent for this purpose.
    std::optional<Purpose> OnReply(std::uint8_t type, ReplyPayload payload);

    // The chunk is scanned: answers its newest poll when pacing allows.
    void EndOfChunk(std::int64_t nowMs);
    // The port was closed: nothing is in flight for pacing. What is unsettled stays so: a late reply can
    // still arrive after a reopen, and a frame that could be mistaken for it waits for a barrier.
    void PortClosed();

    // The present head has gone out at least once.
    bool HeadSent() const;

    // From the next frame on, nothing goes out but the reads of a new identity check, until
    // IdentityAnswered. Its ReadConstants reply is the handlers' OnIdentityReply. The no-answer clock
    // starts afresh: a gap in the polls is no silence of the modem's.
    void AskIdentity();
    void IdentityAnswered() { identityAsked_ = false; }
    bool IdentityAsked() const { return identityAsked_; }
    // The check a reply of purpose Identity must name to be the answer.
    std::uint64_t IdentitySeq() const { return identitySeq_; }

    // The file count as last reported, followed through the file commands the modem carried out since.
    void SetFileCount(std::optional<int> count) { fileCount_ = count; }
    void FileCountChanged(int step) {
        if (fileCount_)
            *fileCount_ += step;
    }
    std::optional<int> FileCount() const { return fileCount_; }

    enum class Verdict {
        Settled, // the head's copies are settled without its reply: it may go out again (idempotent)
        NotDone, // the file count is unchanged: the file command did not reach the modem; it goes out again
        Done,    // changed by exactly the command's step: as if its reply had come
        Unknown, // anything else: nobody can say what the modem holds
        Nothing, // the check was about an earlier head, or was no count: nothing to decide
    };
    // A Check reply for the present head; `count` when it was a GetFileCount with its count.
    Verdict Judge(const Purpose& check, std::optional<int> count);

    // Frames sent whose replies may still come (for tests and diagnostics).
    int Unsettled() const { return static_cast<int>(unsettled_.size()); }

private:
    struct SentFrame {
        std::uint64_t serial;
        std::uint8_t type;
        int key; // payload byte 0 for a keyed type, else -1
        Purpose purpose;
    };

    // Brings the per-head state up to the queue's present head.
    void SyncHead();
    void SendNext(std::int64_t nowMs);
    // Sends the head itself.
    void SendHead(std::int64_t nowMs);
    // Sends a read for `purpose` that nothing unsettled can be confused with, a GetFileCount when it is
    // free. When every such read is held by frames of other purposes, a copy of the newest of them goes out
    // under that frame's own purpose: its replies settle what holds the way.
    void SendBarrier(Purpose purpose, std::int64_t nowMs);
    // Sends the read of type `t` for `purpose`; false, and nothing sent, when a frame of another purpose
    // holds its reply.
    bool SendRead(MsgType t, Purpose purpose, std::int64_t nowMs);
    void SendIdentityRead(std::int64_t nowMs);
    void Record(std::uint8_t type, int key, Purpose purpose, std::int64_t nowMs);
    // Another purpose has a frame unsettled that a reply to (type, key) could also answer.
    bool Blocked(std::uint8_t type, int key, Purpose purpose) const;

    CommandQueue& queue_;
    LinkPort& port_;
    LineCounters& counters_;

    std::deque<SentFrame> unsettled_;     // oldest first
    std::vector<std::uint64_t> expected_; // serials sent since pacing last gave up, not yet answered
    std::uint64_t nextSerial_ = 0;

    // The poll waiting for the end of its chunk, and the head as it stood when that poll arrived
    // (nullopt: the queue was empty, so the poll gets no answer whatever is queued by then).
    bool pollPending_ = false;
    std::optional<std::uint64_t> pollHead_;
    int quietChunks_ = 0; // chunks ending in a poll since the last frame sent or reply received

    // The present head.
    std::optional<std::uint64_t> headSeq_;
    bool headSent_ = false;
    bool resendAllowed_ = false;              // a check settled every copy: it may go out once more
    std::uint32_t round_ = 0;                 // times it went out again after a check allowed it
    std::optional<int> baseline_;             // the file count before a file command first went out
    std::optional<std::int64_t> headSinceMs_; // the first poll that found the head waiting, sent or not

    bool identityAsked_ = false;
    std::uint64_t identitySeq_ = 0;

    std::optional<int> fileCount_;
};
