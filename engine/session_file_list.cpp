// The refresh road: GetFileCount, one GetFileInfo per stored file, GetFreeSpace, ReadConstants; each
// reply reported to the front end as it comes. Every job that changes the panel ends with one.
#include "engine/link_session.h"

#include <algorithm>

#include "device/constants_rules.h"
#include "link/log_categories.h"
#include "link/message_types.h"
#include "texts/link_texts.h"

void LinkSession::StartRefresh() {
    RequestStatus();
    AddLog(Texts::RefreshStarted());
}

void LinkSession::RequestStatus(std::optional<int> expectCount) {
    if (job_)
        job_->expectListCount = expectCount;
    Push(MsgType::GetFileCount, {}, ListCount);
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
    reading_ = PanelReading{};
    reading_.files.resize(*count);
    job_->readingOpen = true;
    job_->readingGap = false;
    // A backup's reading is the backup's alone: the front end keeps showing the panel as it did, with the
    // values the user is about to write.
    if (!job_->backupReading) {
        // What the front end shows is partial until this reading completes.
        job_->reading.reset();
        job_->readingCut = true;
        events_.FileCountRead(*count);
    }
    RequestFileInfos(*count);
}

void LinkSession::RequestFileInfos(int N) {
    const CommandQueue::PushRun run(queue_);
    for (int i = 0; i < N; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        Push(MsgType::GetFileInfo, {&index, 1}, ListInfo);
    }
    Push(MsgType::GetFreeSpace, {}, ListFree);
    // Last: its reply selects the annual plans by file index, so every file must be listed by then.
    RequestConstants();
}

void LinkSession::OnListInfo(ReplyPayload payload) {
    const std::optional<FileInfo> info = ParseFileInfoReply(payload);
    if (info) {
        if (info->Index < reading_.files.size())
            reading_.files[info->Index] = info;
        if (!job_->backupReading)
            events_.FileInfoRead(*info, true);
        return;
    }
    // The reply matched its command by the index in byte 0, so that much is there.
    FileInfo place;
    place.Index = payload.empty() ? 0 : payload[0];
    if (!job_->backupReading)
        events_.FileInfoRead(place, false);
}

void LinkSession::OnListFree(ReplyPayload payload) {
    const std::optional<std::uint16_t> free = ParseFreeSpaceReply(payload);
    if (!free)
        return;
    FreeSpace = *free;
    reading_.freeBytes = *free;
    if (!job_->backupReading)
        events_.FreeSpaceRead(*free);
}

void LinkSession::RequestConstants() {
    PrepareConstantsRequest(ConstantsBuffer);
    Push(MsgType::ReadConstants, ConstantsBuffer, ListConstants);
}

void LinkSession::OnListConstants(ReplyPayload payload) {
    // The constants end the refresh; they no longer drop what was asked behind it: that is a job of its own.
    const std::optional<ConstantsValues> values = ParseConstantsReply(payload);
    if (values && !job_->backupReading)
        events_.ConstantsRead(*values);
    reading_.constants = values;
    OnReadingComplete();
}

void LinkSession::OnReadingComplete() {
    job_->readingOpen = false;
    if (job_->readingGap) {
        // The polls stopped in the middle of it: the count may be one panel's and the rows another's. Such a
        // reading is no panel's; it is begun again, and what it shows stays partial until one completes.
        job_->readingGap = false;
        if (job_->readingRestarts++ < ReadingRestarts) {
            qCDebug(lcJob) << "a gap in the polls fell inside the reading: reading again";
            RequestStatus(job_->expectListCount);
            return;
        }
        if (job_->backupReading) {
            EndJob(JobEnd::Refused, Texts::PanelNotConfirmed());
            return;
        }
        if (!job_->failure) {
            job_->failure = JobEnd::StoreMismatch;
            job_->failureLine = Texts::ReadingAcrossGaps();
            AddLog(job_->failureLine);
        }
        return;
    }
    lastReading_ = reading_;
    lastReadingPort_ = portName_;
    const std::optional<PanelFingerprint> read = PanelFingerprint::Of(reading_);
    if (job_->backupReading) {
        job_->backupReading = false;
        // The backup's reading shows the panel whole: it serves as the job's check, and a backup of
        // another panel is not taken. A row it could not read leaves the check to the constants.
        if (job_->panel && read) {
            const PanelMatch match = ComparePanels(*job_->panel, *read);
            if (match != PanelMatch::Same) {
                EndOnOtherPanel(match, read->identifier());
                return;
            }
            job_->confirmed = true;
        }
        const QString why = host_.WriteBackup(reading_, portName_);
        if (!why.isEmpty()) {
            EndJob(JobEnd::Refused, Texts::BackupFailed(why));
            return;
        }
        QueueJob();
        return;
    }
    if (read) {
        job_->reading = reading_;
        job_->readingCut = false;
        events_.PanelRead(reading_);
    }
    // Only the job's last refresh (its constants are the last command) says what the job left.
    if (queue_.size() == 1 && !job_->failure)
        FollowPlans();
}

bool LinkSession::FollowPlans() {
    if (!job_->planNames || !reading_.constants)
        return false;
    const auto nameAt = [&](int index) -> std::optional<QString> {
        if (index < 0 || index >= reading_.files.size() || !reading_.files[index])
            return std::nullopt;
        return reading_.files[index]->Name;
    };
    ConstantsValues values = *reading_.constants;
    int* plans[2] = {&values.Plan1, &values.Plan2};
    const bool keep = job_->request.keepPlans && !job_->repointed;
    // A file whose description came back unreadable may be the one a plan names: such a plan is not taken
    // for one whose file is gone.
    const bool allRead = std::all_of(reading_.files.begin(), reading_.files.end(),
                                     [](const std::optional<FileInfo>& f) { return f.has_value(); });
    QStringList repointed;
    for (int k = 0; k < 2; ++k) {
        const std::optional<QString>& was = (*job_->planNames)[std::size_t(k)];
        const int index = *plans[k];
        const std::optional<QString> now = nameAt(index);
        // The reading after a re-point only confirms it; what was said stays said.
        const bool told = std::any_of(job_->planMoves.begin(), job_->planMoves.end(),
                                      [&](const PlanMove& m) { return m.plan == k + 1; });
        // A number with no file behind it is no plan the user chose: the next upload would make it one.
        const bool dangling = index != NoPlan && index >= reading_.files.size();
        if (told || (now == was && !(keep && dangling)))
            continue;
        PlanMove move{k + 1, was, index == NoPlan ? std::nullopt : std::optional(index), now, false};
        // Back at the file of the same name (the first, if several), or at none when it is gone.
        const int target = was ? PlanIndexByName(reading_.files, *was) : NoPlan;
        if (!keep || (target == NoPlan && was && !allRead)) {
            AddLog(Texts::PlanMoved(k + 1, was, move.nowIndex, now));
            job_->planMoves << move;
            continue;
        }
        *plans[k] = target;
        move.repointed = true;
        repointed << Texts::PlanRepointed(k + 1, was, target == NoPlan ? -1 : target);
        job_->planMoves << move;
    }
    if (repointed.isEmpty())
        return false;
    // One line for what the job did to the plans.
    AddLog(repointed.join(QLatin1Char(' ')));
    job_->repointed = true;
    StoreConstants(ConstantsBuffer, values);
    job_->written = ParseConstantsReply(ConstantsBuffer);
    Push(MsgType::WriteConstants, ConstantsBuffer);
    Push(MsgType::VerifyConstants, ConstantsBuffer, VerifyBlock);
    RequestStatus();
    return true;
}
