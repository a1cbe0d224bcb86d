// The refresh road: GetFileCount, one GetFileInfo per stored file, GetFreeSpace, ReadConstants; each
// reply reported to the front end as it comes. Every job that changes the panel ends with one.
#include "engine/link_session.h"

#include "link/message_types.h"
#include "texts/user_texts.h"

void LinkSession::StartRefresh() {
    RequestStatus();
    AddLog(Texts::RefreshStarted());
}

void LinkSession::RequestStatus(std::optional<int> expectCount) {
    if (job_)
        job_->expectListCount = expectCount;
    Push(MsgType::GetFileCount, nullptr, 1, ListCount);
}

void LinkSession::OnListCount(ReplyPayload payload) {
    const std::optional<std::uint8_t> count = ParseFileCountReply(payload);
    if (!count) {
        // A reply without its count cannot rebuild the list; the job says so instead of succeeding.
        job_->failure = JobEnd::StoreMismatch;
        job_->failureLine = Texts::CountUnknown();
        AddLog(job_->failureLine);
        return;
    }
    // A removal or an erase is confirmed by the count it left; the list is still read to show the truth.
    if (job_->expectListCount && *count != *job_->expectListCount && !job_->failure) {
        job_->failure = JobEnd::StoreMismatch;
        job_->failureLine = Texts::StoreMismatch();
        AddLog(job_->failureLine);
    }
    events_.FileCountRead(*count);
    RequestFileInfos(*count);
}

void LinkSession::RequestFileInfos(int N) {
    const CommandQueue::PushRun run(queue_);
    for (int i = 0; i < N; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        Push(MsgType::GetFileInfo, &index, 2, ListInfo);
    }
    Push(MsgType::GetFreeSpace, nullptr, 1, ListFree);
    // Last: its reply selects the annual plans by file index, so every file must be listed by then.
    RequestConstants();
}

void LinkSession::OnListInfo(ReplyPayload payload) {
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

void LinkSession::OnListFree(ReplyPayload payload) {
    const std::optional<std::uint16_t> free = ParseFreeSpaceReply(payload);
    if (!free)
        return;
    FreeSpace = *free;
    events_.FreeSpaceRead(*free);
}

void LinkSession::RequestConstants() {
    PrepareConstantsRequest(ConstantsBuffer);
    Push(MsgType::ReadConstants, ConstantsBuffer.data(), ConstantsLength, ListConstants);
}

void LinkSession::OnListConstants(ReplyPayload payload) {
    // The constants end the refresh; they no longer drop what was asked behind it: that is a job of its own.
    if (const std::optional<ConstantsValues> values = ParseConstantsReply(payload))
        events_.ConstantsRead(*values);
}
