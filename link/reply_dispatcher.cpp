// The message-type table: which reply retires the head, and in which order the handler runs.
#include "link/reply_dispatcher.h"

#include "link/command_queue.h"
#include "link/line_counters.h"
#include "link/link_hooks.h"
#include "link/message_types.h"
#include "texts/user_texts.h"

void ReplyDispatcher::DispatchFrame(const std::uint8_t* frame) {
    const int length = frame[0];
    if (length == 0)
        return; // no Type
    const std::uint8_t type = frame[1];
    const ReplyPayload payload(frame + 2, static_cast<std::size_t>(length - 1));

    if (type == TypeCode(MsgType::Poll)) {
        OnPoll();
        return;
    }
    if (MsgTypeName(type) == nullptr) {
        ++counters_.unusedTypes;
        return;
    }
    guard_.OnReply();
    if (type == TypeCode(MsgType::GetFileCount)) {
        if (guard_.Checking()) {
            OnCheckReply(payload);
            return;
        }
        if (!payload.empty())
            guard_.SetFileCount(payload[0]);
    }
    // Blocks and constants match on payload byte 0 too (the low byte of offset or address), so a late
    // reply to an earlier block does not retire the current one; a file info reply names its file, so a
    // late one can never fill another file's place.
    const bool keyed = type <= TypeCode(MsgType::ReadConstants) || type == TypeCode(MsgType::GetFileInfo);
    if (MatchesSentHead(type, payload, keyed))
        Accept(type, payload);
    else
        ++counters_.unmatchedReplies;
    // Blocks and constants retire first, then the handler runs, whether or not the head was retired: a
    // late failed verification still stops the job.
    if (type == TypeCode(MsgType::VerifyProgram) || type == TypeCode(MsgType::VerifyConstants))
        handlers_.OnVerifyReply(payload);
    else if (type == TypeCode(MsgType::ReadConstants))
        handlers_.OnReadConstantsReply(payload);
}

bool ReplyDispatcher::MatchesSentHead(std::uint8_t type, ReplyPayload payload, bool keyed) const {
    if (queue_.empty() || queue_.head().Type != type || !guard_.HeadSent())
        return false;
    if (!keyed)
        return true;
    // A reply without its byte 0 never matches; neither does a head without one to compare.
    return !payload.empty() && queue_.head().Length > 1 && payload[0] == queue_.head().Payload[0];
}

void ReplyDispatcher::Accept(std::uint8_t type, ReplyPayload payload) {
    // File store: the handler runs before the head is retired, so the follow-up commands it queues keep the
    // queue from running empty and the link stays open until the end of the whole chain.
    switch (static_cast<MsgType>(type)) {
    case MsgType::GetFileCount:
        handlers_.OnFileCountReply(payload);
        break;
    case MsgType::GetFileInfo:
        handlers_.OnFileInfoReply(payload);
        break;
    case MsgType::GetFreeSpace:
        handlers_.OnFreeSpaceReply(payload);
        break;
    case MsgType::EraseFiles:
        guard_.SetFileCount(0);
        handlers_.RequestStatus();
        break;
    case MsgType::AddFile:
        guard_.FileCountChanged(FileCountStep(type));
        handlers_.RequestStatus();
        break;
    case MsgType::RemoveFile:
        guard_.FileCountChanged(FileCountStep(type));
        break;
    default:
        break;
    }
    queue_.CompleteHeadCommand();
}

void ReplyDispatcher::OnCheckReply(ReplyPayload payload) {
    const std::uint8_t type = queue_.head().Type;
    switch (payload.empty() ? DeliveryGuard::Verdict::Unknown : guard_.CheckResult(payload[0])) {
    case DeliveryGuard::Verdict::NotDone:
        break; // the command goes out again at the next poll
    case DeliveryGuard::Verdict::Done:
        Accept(type, {});
        break;
    case DeliveryGuard::Verdict::Unknown:
        handlers_.OnStoreMismatch();
        break;
    }
}

void ReplyDispatcher::OnPoll() {
    if (guard_.OnPoll(port_.NowMs())) {
        // The modem is there but does not answer: the job ends here, and the watchdog stays off.
        handlers_.OnHeadUnanswered();
        return;
    }
    if (!LinkUp) {
        // The answer to this poll is the head as it stands now; the refresh goes out at a later poll.
        log_.AddLog(Texts::LinkEstablished());
        handlers_.OnLinkUp();
    }
    LinkUp = true;
    port_.RestartWatchdog();
}

void ReplyDispatcher::EndOfChunk() {
    guard_.EndOfChunk(port_.NowMs());
}
