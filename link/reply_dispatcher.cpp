// The message-type table at work: which frame a reply answers, and what the head's reply does.
#include "link/reply_dispatcher.h"

#include "link/command_queue.h"
#include "link/line_counters.h"
#include "link/link_hooks.h"
#include "link/log_categories.h"
#include "link/message_types.h"
#include "texts/link_texts.h"

void ReplyDispatcher::DispatchFrame(FrameView frame) {
    if (!frame.typed())
        return;
    const std::uint8_t type = frame.type();
    const ReplyPayload payload = frame.payload();

    if (type == TypeCode(MsgType::Poll)) {
        OnPoll();
        return;
    }
    if (!IsKnownType(type)) {
        ++counters_.unusedTypes;
        qCDebug(lcLink) << "reply of unused type" << type << "ignored";
        return;
    }
    const std::optional<DeliveryGuard::Purpose> answered = guard_.OnReply(type, payload);
    if (!answered) {
        ++counters_.unmatchedReplies;
        qCDebug(lcLink) << "reply of type" << type << "answers no frame in flight: ignored";
        return;
    }
    switch (answered->kind) {
    case DeliveryGuard::Purpose::Command:
        // A copy of a command answered already says what its first reply said.
        if (queue_.empty() || answered->seq != queue_.headSeq()) {
            ++counters_.duplicateReplies;
            qCDebug(lcLink) << "reply of type" << type << "to a copy already answered: ignored";
            return;
        }
        Accept(type, payload);
        return;
    case DeliveryGuard::Purpose::Check:
        OnCheckReply(*answered, type, payload);
        return;
    case DeliveryGuard::Purpose::Clear:
        return; // it only settled what came before it
    case DeliveryGuard::Purpose::Identity:
        // Only the present check's ReadConstants answers it; a late copy of an earlier one, or a read that
        // cleared its way, only settled what came before it.
        if (type == TypeCode(MsgType::ReadConstants) && guard_.IdentityAsked() &&
            answered->seq == guard_.IdentitySeq())
            handlers_.OnIdentityReply(payload);
        return;
    }
}

void ReplyDispatcher::Accept(std::uint8_t type, ReplyPayload payload) {
    const std::uint64_t seq = queue_.headSeq();
    // The count follows what the modem carried out, so a lost reply can be judged against it later.
    switch (FileCountOf(type)) {
    case FileCount::Tells:
        guard_.SetFileCount(payload.empty() ? std::nullopt : std::optional<int>(payload[0]));
        break;
    case FileCount::Empties:
        guard_.SetFileCount(0);
        break;
    case FileCount::AddsOne:
    case FileCount::RemovesOne:
        guard_.FileCountChanged(FileCountStep(type));
        break;
    case FileCount::Unchanged:
        break;
    }
    handlers_.OnHeadReply(type, payload);
    // A handler that ended the job has dropped the head already.
    if (queue_.empty() || queue_.headSeq() != seq)
        return;
    queue_.CompleteHeadCommand();
    handlers_.OnHeadRetired();
}

void ReplyDispatcher::OnCheckReply(const DeliveryGuard::Purpose& check, std::uint8_t type,
                                   ReplyPayload payload) {
    const bool counted = type == TypeCode(MsgType::GetFileCount) && !payload.empty();
    const std::optional<int> count = counted ? std::optional<int>(payload[0]) : std::nullopt;
    switch (guard_.Judge(check, count)) {
    case DeliveryGuard::Verdict::Done:
        Accept(queue_.head().Type, {});
        break;
    case DeliveryGuard::Verdict::Unknown:
        handlers_.OnStoreMismatch();
        break;
    case DeliveryGuard::Verdict::Settled:
    case DeliveryGuard::Verdict::NotDone:
    case DeliveryGuard::Verdict::Nothing:
        break; // the head goes out again, or the next check asks for a count
    }
}

void ReplyDispatcher::OnPoll() {
    if (guard_.OnPoll(port_.NowMs())) {
        // The modem is there but does not answer: the job ends here, and the watchdog stays off.
        handlers_.OnHeadUnanswered();
        return;
    }
    if (!LinkUp)
        log_.AddLog(Texts::LinkEstablished());
    LinkUp = true;
    handlers_.OnPoll();
    port_.RestartWatchdog();
}

void ReplyDispatcher::EndOfChunk() {
    guard_.EndOfChunk(port_.NowMs());
}
