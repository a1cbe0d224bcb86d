// The message-type table: which reply retires the head, and in which order the handler runs.
#include "link/reply_dispatcher.h"

#include "link/command_queue.h"
#include "link/link_client.h"
#include "link/message_types.h"

void ReplyDispatcher::DispatchFrame(const std::uint8_t* frame) {
    const int length = frame[0];
    if (length == 0)
        return; // no Type
    const std::uint8_t type = frame[1];
    const ReplyPayload payload(frame + 2, static_cast<std::size_t>(length - 1));
    const bool headMatches = !queue_.empty() && queue_.head().Type == type;

    switch (static_cast<MsgType>(type)) {
    case MsgType::Poll:
        OnPoll();
        return;

    case MsgType::WriteProgram:
    case MsgType::VerifyProgram:
    case MsgType::WriteConstants:
    case MsgType::VerifyConstants:
    case MsgType::ReadConstants:
        // Blocks and constants match on payload byte 0 too (the low byte of offset or address), so a late
        // reply to an earlier block does not retire the current one. Retire first, then the handler,
        // which runs whether or not the head was retired: a late failed verification still stops the job.
        if (headMatches && !payload.empty() && queue_.head().Length > 1 && payload[0] == queue_.head().Payload[0])
            queue_.CompleteHeadCommand();
        if (type == TypeCode(MsgType::VerifyProgram) || type == TypeCode(MsgType::VerifyConstants))
            client_.OnVerifyReply(payload);
        else if (type == TypeCode(MsgType::ReadConstants))
            client_.OnReadConstantsReply(payload);
        return;

    // File store: the handler runs before the head is retired, so the follow-up commands it queues keep the
    // queue from running empty and the link stays open until the end of the whole chain.
    case MsgType::GetFileCount:
        if (!headMatches)
            return;
        client_.OnFileCountReply(payload);
        queue_.CompleteHeadCommand();
        return;
    case MsgType::GetFileInfo:
        if (!headMatches)
            return;
        client_.OnFileInfoReply(payload);
        queue_.CompleteHeadCommand();
        return;
    case MsgType::GetFreeSpace:
        if (!headMatches)
            return;
        client_.OnFreeSpaceReply(payload);
        queue_.CompleteHeadCommand();
        return;
    case MsgType::EraseFiles:
    case MsgType::AddFile:
        if (!headMatches)
            return;
        client_.RequestStatus();
        queue_.CompleteHeadCommand();
        return;
    case MsgType::RemoveFile:
    case MsgType::WriteFileData:
        if (headMatches)
            queue_.CompleteHeadCommand();
        return;
    }
    // Unused codes are ignored.
}

void ReplyDispatcher::OnPoll() {
    // Answer with the head as it stands now; a refresh queued below goes out at a later poll.
    queue_.SendHeadCommand();
    if (!LinkUp) {
        client_.AddLog(QStringLiteral("Установлена связь с модемом."));
        client_.ToolButton1Click();
    }
    LinkUp = true;
    port_.RestartWatchdog();
}
