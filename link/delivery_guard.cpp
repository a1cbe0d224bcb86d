// The guard's rules. The modem carries out every intact frame it receives, in order, and polls only when
// it has answered everything before; the line keeps order both ways. So a poll that follows our frame with
// no reply in between says little: it may have been on its way before our frame arrived. Two such chunks
// say the frame, or its reply, was lost. Only then does the head go out again, and a file command that
// is not idempotent is replaced by a GetFileCount whose answer tells whether the modem carried it out.
#include "link/delivery_guard.h"

#include "link/command_queue.h"
#include "link/frame.h"
#include "link/line_counters.h"
#include "link/link_hooks.h"
#include "link/message_types.h"

#include <algorithm>

bool DeliveryGuard::OnPoll(std::int64_t nowMs) {
    if (pollPending_)
        ++counters_.stalePolls; // an older poll of the same chunk
    pollPending_ = true;
    pollHead_ = queue_.empty() ? std::nullopt : std::optional(queue_.headSeq());
    if (linkReopened_) {
        // Time with the port closed (the settings probe keeps the queue) is no time left unanswered.
        linkReopened_ = false;
        firstSentMs_ = nowMs;
    }
    return HeadSent() && nowMs - firstSentMs_ >= UnansweredMs;
}

void DeliveryGuard::OnReply() {
    outstanding_ = std::max(0, outstanding_ - 1);
    quietChunks_ = 0;
    if (pollPending_) {
        ++counters_.stalePolls;
        pollPending_ = false;
    }
}

void DeliveryGuard::EndOfChunk(std::int64_t nowMs) {
    if (!pollPending_)
        return;
    pollPending_ = false;
    // A poll is answered with the head as it stood when it arrived; what a handler queued since goes out
    // at a later poll.
    if (!pollHead_ || queue_.empty() || *pollHead_ != queue_.headSeq())
        return;
    if (outstanding_ > 0) {
        if (++quietChunks_ < 2) {
            ++counters_.stalePolls; // it may have crossed our frame on the line
            return;
        }
        // Two polls and no reply: the frame or its reply was lost. Copies of a head retired already are
        // given up now; a head that goes out again is counted twice, so the next command waits for both.
        if (!HeadSent())
            outstanding_ = 0;
    }
    Transmit(nowMs);
}

void DeliveryGuard::Transmit(std::int64_t nowMs) {
    const std::uint8_t type = queue_.head().Type;
    if (HeadSent()) {
        const bool provenNotDone = notDoneSeq_ && *notDoneSeq_ == queue_.headSeq();
        if (!IsIdempotent(type) && !provenNotDone) {
            // Ask the modem instead of repeating: the GetFileCount comes after our command on the line,
            // so its answer counts the command if the modem carried it out.
            if (!Checking()) {
                checkSeq_ = queue_.headSeq();
                checkBaseline_ = fileCount_;
                checkCopies_ = 0;
            }
            ++checkCopies_;
            std::uint8_t frame[MinTypedFrameSize];
            port_.WritePort(frame, BuildFrame(TypeCode(MsgType::GetFileCount), {}, frame));
            ++counters_.storeChecks;
            ++outstanding_;
            quietChunks_ = 0;
            return;
        }
        notDoneSeq_.reset();
        ++counters_.resends;
    } else {
        sentSeq_ = queue_.headSeq();
        firstSentMs_ = nowMs;
        ++counters_.commandsSent;
    }
    queue_.SendHeadCommand();
    ++outstanding_;
    quietChunks_ = 0;
}

void DeliveryGuard::Reset() {
    pollPending_ = false;
    pollHead_.reset();
    outstanding_ = 0;
    quietChunks_ = 0;
    linkReopened_ = true;
}

DeliveryGuard::Verdict DeliveryGuard::CheckResult(int count) {
    const int step = FileCountStep(queue_.head().Type);
    const std::optional<int> baseline = checkBaseline_;
    // The check came after the command on the line: its reply settles every copy of the command. Only
    // copies of the check itself may still be on their way.
    outstanding_ = std::max(0, checkCopies_ - 1);
    checkSeq_.reset();
    checkBaseline_.reset();
    fileCount_ = count;
    if (baseline && count == *baseline) {
        // Not carried out, and nothing of it is still on its way (the check came after it on the line):
        // it may go out once more as it is. Its time keeps counting, so a modem that never carries it out
        // still ends the job.
        notDoneSeq_ = queue_.headSeq();
        return Verdict::NotDone;
    }
    if (baseline && count == *baseline + step) {
        fileCount_ = *baseline; // accepting the command adds its step, as its own reply would have
        return Verdict::Done;
    }
    return Verdict::Unknown;
}
