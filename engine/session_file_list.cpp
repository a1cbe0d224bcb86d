// The refresh road: GetFileCount, one GetFileInfo per stored file, GetFreeSpace, ReadConstants; each
// reply reported to the front end as it comes.
#include "engine/link_session.h"

#include "link/message_types.h"
#include "texts/user_texts.h"

void LinkSession::OnLinkUp() {
    // The refresh command, as if the user had asked: the port is open, so this only restarts the watchdog.
    OpenLink(portName_);
    Refresh();
}

void LinkSession::Refresh() {
    RequestStatus();
    AddLog(Texts::RefreshStarted());
}

void LinkSession::RequestStatus() {
    PushCommand(TypeCode(MsgType::GetFileCount), nullptr, 1);
}

void LinkSession::OnFileCountReply(ReplyPayload payload) {
    const std::optional<std::uint8_t> count = ParseFileCountReply(payload);
    if (!count)
        return; // a reply without its count cannot rebuild the list
    events_.FileCountRead(*count);
    RequestFileInfos(*count);
}

void LinkSession::RequestFileInfos(int N) {
    const CommandQueue::PushRun run(queue_);
    for (int i = 0; i < N; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        PushCommand(TypeCode(MsgType::GetFileInfo), &index, 2);
    }
    PushCommand(TypeCode(MsgType::GetFreeSpace), nullptr, 1);
    // Last: its reply selects the annual plans by file index, so every file must be listed by then.
    RequestConstants();
}

void LinkSession::OnFileInfoReply(ReplyPayload payload) {
    const std::optional<FileInfo> info = ParseFileInfoReply(payload);
    if (info) {
        events_.FileInfoRead(*info, true);
        return;
    }
    // The reply matched its command by the index in byte 0, so that much is there.
    FileInfo place;
    place.Index = payload.empty() ? 0 : payload[0];
    events_.FileInfoRead(place, false);
}

void LinkSession::OnFreeSpaceReply(ReplyPayload payload) {
    const std::optional<std::uint16_t> free = ParseFreeSpaceReply(payload);
    if (!free)
        return;
    FreeSpace = *free;
    events_.FreeSpaceRead(*free);
}

void LinkSession::RequestConstants() {
    PrepareConstantsRequest(ConstantsBuffer);
    PushCommand(TypeCode(MsgType::ReadConstants), ConstantsBuffer.data(), ConstantsLength);
}

void LinkSession::OnReadConstantsReply(ReplyPayload payload) {
    if (const std::optional<ConstantsValues> values = ParseConstantsReply(payload))
        events_.ConstantsRead(*values);
    // The constants end every refresh: whatever is still queued behind them is dropped.
    if (queue_.ClearQueue())
        events_.JobEnded(JobEnd::Abandoned);
}
