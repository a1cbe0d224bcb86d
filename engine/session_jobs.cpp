// The jobs that change the panel, each checked against the panel's fresh state before it changes anything
// and confirmed after: firmware and its verification, uploads, removals, erasing, the constants.
#include "engine/link_session.h"

#include "device/firmware.h"
#include "filestore/file_upload.h"
#include "link/message_types.h"
#include "link/wire_bytes.h"
#include "texts/link_texts.h"

namespace {

// Bytes an upload takes from the store, as the free-space test counts them.
int UploadNeed(const FileUpload& upload) {
    return upload.Header.WireSize() + upload.Header.DataSize + UploadSpaceReserve;
}

} // namespace

bool LinkSession::Push(MsgType type, std::span<const std::uint8_t> payload, Step step) {
    return queue_.PushCommand(TypeCode(type), payload, step);
}

int LinkSession::InitialCommands(const JobRequest& request) const {
    switch (request.kind) {
    case JobKind::Connect:
        return 0;
    case JobKind::Refresh:
    case JobKind::Remove:
        return 1;
    case JobKind::Upload:
    case JobKind::Erase:
        return 2;
    case JobKind::SaveConstants:
        return 3;
    case JobKind::Flash:
        return request.imageTooLarge ? 0 : 2 * static_cast<int>(ProgramBlockCount(request.image.size())) + 1;
    case JobKind::VerifyImage:
        return request.imageTooLarge ? 0 : static_cast<int>(ProgramBlockCount(request.image.size()));
    }
    return 0;
}

QString LinkSession::RefusalBeforeStart() {
    const JobRequest& request = job_->request;
    switch (request.kind) {
    case JobKind::Flash:
    case JobKind::VerifyImage:
        if (request.imageTooLarge || request.image.size() > MaxFirmwareSize) {
            events_.StatusText(Texts::FirmwareTooLarge());
            return Texts::FirmwareRefused();
        }
        return {};
    case JobKind::Upload:
        // What no store could take is refused before the port opens.
        for (const UploadFile& f : request.files) {
            const UploadRefusal refusal =
                f.tooLarge ? UploadRefusal::urTooLarge
                           : BuildFileUpload(f.path, f.contents, MaxStoreSize + UploadSpaceReserve).Refusal;
            if (refusal != UploadRefusal::urNone) {
                events_.StatusText(UploadRefusalText(refusal));
                return Texts::FileRefused(f.path, UploadRefusalText(refusal));
            }
        }
        return {};
    case JobKind::Remove:
        // Without knowing which file the user meant, no file at that index can be confirmed.
        return request.expected ? QString() : Texts::FileUnknown(request.index + 1);
    default:
        return {};
    }
}

void LinkSession::QueueJob() {
    Job& job = *job_;
    // Unless a backup's reading has shown the panel already, its constants go first: the one short read
    // that tells panels apart.
    if (job.panel && !job.confirmed)
        dispatcher_.guard().AskIdentity();
    switch (job.request.kind) {
    case JobKind::Connect:
        // Read at the first poll, as at start-up: the modem is known to be there then.
        job.awaitingPoll = true;
        return;
    case JobKind::Refresh:
        StartRefresh();
        return;
    case JobKind::Flash: {
        // Room for the longest job, taken once the first firmware job comes (a session that never flashes
        // never needs it).
        queue_.ReserveForLongestJob();
        const CommandQueue::PushRun run(queue_);
        QueueBlocks(MsgType::WriteProgram);
        QueueBlocks(MsgType::VerifyProgram);
        RequestStatus();
        AddLog(Texts::FlashStarted());
        return;
    }
    case JobKind::VerifyImage:
        QueueBlocks(MsgType::VerifyProgram);
        AddLog(Texts::VerifyStarted());
        return;
    case JobKind::Upload:
        // The count and the free space as the panel has them now, not as the window last showed them.
        Push(MsgType::GetFileCount, {}, ProbeCount);
        Push(MsgType::GetFreeSpace, {}, ProbeFree);
        AddLog(Texts::UploadStarted());
        return;
    case JobKind::Remove:
        Push(MsgType::GetFileCount, {}, ProbeCount);
        return;
    case JobKind::Erase:
        Push(MsgType::EraseFiles);
        RequestStatus(0);
        AddLog(Texts::EraseStarted());
        return;
    case JobKind::SaveConstants:
        StoreConstants(ConstantsBuffer, job.request.constants);
        // What the panel will answer once the write is carried out: a later check may find either.
        job.written = ParseConstantsReply(ConstantsBuffer);
        // A push copies the buffer, so the write and the verification carry the same bytes.
        Push(MsgType::WriteConstants, ConstantsBuffer);
        Push(MsgType::VerifyConstants, ConstantsBuffer, VerifyBlock);
        RequestStatus();
        return;
    }
}

void LinkSession::QueueBlocks(MsgType pass) {
    const std::optional<std::vector<ProgramBlock>> blocks = BuildProgramBlocks(job_->request.image);
    if (!blocks)
        return; // refused before the start
    const CommandQueue::PushRun run(queue_);
    const Step step = pass == MsgType::VerifyProgram ? VerifyBlock : Plain;
    for (const ProgramBlock& block : *blocks)
        Push(pass, block, step);
}

void LinkSession::OnVerifyBlock(ReplyPayload payload) {
    if (!IsVerifyFailure(payload))
        return;
    const QueuedCommand& head = queue_.head();
    const bool firmware = head.Type == TypeCode(MsgType::VerifyProgram);
    if (firmware)
        job_->mismatchOffset = ReadU16({head.Payload, 2}, 0);
    const QString line = job_->request.kind == JobKind::VerifyImage
                             ? Texts::ImageDiffers(*job_->mismatchOffset)
                             : Texts::VerifyFailed();
    EndJob(JobEnd::VerifyFailed, line);
}

void LinkSession::OnProbeCount(ReplyPayload payload) {
    const std::optional<std::uint8_t> count = ParseFileCountReply(payload);
    if (!count) {
        EndJob(JobEnd::Refused, Texts::CountUnknown());
        return;
    }
    job_->countBefore = *count;
    if (job_->panel && *count != job_->panel->files.size()) {
        EndOnOtherPanel(PanelMatch::OtherFiles, job_->panel->identifier());
        return;
    }
    if (job_->request.kind != JobKind::Remove)
        return;
    const int index = job_->request.index;
    if (index >= *count) {
        EndJob(JobEnd::Refused, Texts::NoSuchFile(index + 1));
        return;
    }
    // The file now at the index must be the one the user chose: a stale table must not remove another.
    const auto byte = static_cast<std::uint8_t>(index);
    Push(MsgType::GetFileInfo, {&byte, 1}, ProbeInfo);
}

void LinkSession::OnProbeInfo(ReplyPayload payload) {
    const int number = job_->request.index + 1;
    const std::optional<FileInfo> now = ParseFileInfoReply(payload);
    const FileInfo& chosen = *job_->request.expected;
    if (now && job_->panel && now->Index < job_->panel->files.size() &&
        FileShape(*now) != job_->panel->files[now->Index]) {
        EndOnOtherPanel(PanelMatch::OtherFiles, job_->panel->identifier());
        return;
    }
    if (!now || now->Index != job_->request.index || now->Name != chosen.Name ||
        now->TypeCode != chosen.TypeCode || now->Size != chosen.Size) {
        EndJob(JobEnd::Refused, Texts::FileChanged(number, now ? now->Name : QString()));
        return;
    }
    const CommandQueue::PushRun run(queue_);
    const auto byte = static_cast<std::uint8_t>(job_->request.index);
    Push(MsgType::RemoveFile, {&byte, 1});
    // The refresh's count confirms that exactly one file went.
    RequestStatus(*job_->countBefore - 1);
}

void LinkSession::OnProbeFree(ReplyPayload payload) {
    const std::optional<std::uint16_t> free = ParseFreeSpaceReply(payload);
    if (!free || !job_->countBefore) {
        EndJob(JobEnd::Refused, Texts::FreeSpaceUnknown());
        return;
    }
    FreeSpace = *free;
    if (job_->panel && *free != job_->panel->freeBytes) {
        EndOnOtherPanel(PanelMatch::OtherFiles, job_->panel->identifier());
        return;
    }
    const std::vector<UploadFile>& files = job_->request.files;
    const int count = *job_->countBefore;
    // The file count travels in one byte: a panel asked to store a 256th file acknowledges it and then
    // writes its data over its last file.
    if (count + static_cast<int>(files.size()) > MaxFiles) {
        EndJob(JobEnd::Refused, Texts::StoreFull(count, static_cast<int>(files.size())));
        return;
    }
    // Every file must fit the space the earlier files of the same request leave.
    std::vector<FileUpload> uploads;
    int left = *free;
    for (const UploadFile& f : files) {
        FileUpload upload = BuildFileUpload(f.path, f.contents, left);
        if (upload.Refusal != UploadRefusal::urNone) {
            events_.StatusText(UploadRefusalText(upload.Refusal));
            const FileUpload sized = BuildFileUpload(f.path, f.contents, MaxStoreSize + UploadSpaceReserve);
            EndJob(JobEnd::Refused, Texts::NoRoom(f.path, UploadNeed(sized), left));
            return;
        }
        left -= UploadNeed(upload);
        uploads.push_back(std::move(upload));
    }
    const CommandQueue::PushRun run(queue_);
    for (const FileUpload& upload : uploads) {
        // AddFile, then the count that proves the panel took it, and only then its data.
        const QueuedCommand& add = upload.Commands.front();
        Push(add);
        Push(MsgType::GetFileCount, {}, ConfirmAdd);
        for (std::size_t i = 1; i < upload.Commands.size(); ++i) {
            const QueuedCommand& data = upload.Commands[i];
            Push(data);
        }
    }
    RequestStatus();
}

void LinkSession::OnConfirmAdd(ReplyPayload payload) {
    const std::optional<std::uint8_t> count = ParseFileCountReply(payload);
    const int before = *job_->countBefore + job_->addsConfirmed;
    if (count && *count == before + 1) {
        ++job_->addsConfirmed;
        return;
    }
    const QString& path = job_->request.files[static_cast<std::size_t>(job_->addsConfirmed)].path;
    if (count && *count == before)
        FailAndRefresh(JobEnd::NotCarriedOut, Texts::FileNotTaken(path));
    else
        FailAndRefresh(JobEnd::StoreMismatch, Texts::StoreMismatch());
}

void LinkSession::FailAndRefresh(JobEnd end, const QString& line) {
    AddLog(line);
    queue_.ClearQueue();
    job_->failure = end;
    job_->failureLine = line;
    RequestStatus();
}

void LinkSession::OnStoreMismatch() {
    if (job_)
        FailAndRefresh(JobEnd::StoreMismatch, Texts::StoreMismatch());
}

void LinkSession::OnHeadReply(std::uint8_t type, ReplyPayload payload) {
    Q_UNUSED(type);
    if (!job_)
        return;
    switch (static_cast<Step>(queue_.headTag())) {
    case Plain:
        return;
    case ListCount:
        OnListCount(payload);
        return;
    case ListInfo:
        OnListInfo(payload);
        return;
    case ListFree:
        OnListFree(payload);
        return;
    case ListConstants:
        OnListConstants(payload);
        return;
    case ProbeCount:
        OnProbeCount(payload);
        return;
    case ProbeFree:
        OnProbeFree(payload);
        return;
    case ProbeInfo:
        OnProbeInfo(payload);
        return;
    case ConfirmAdd:
        OnConfirmAdd(payload);
        return;
    case VerifyBlock:
        OnVerifyBlock(payload);
        return;
    }
}

void LinkSession::OnHeadRetired() {
    if (!job_ || !queue_.empty() || job_->awaitingPoll)
        return;
    if (job_->failure)
        EndJob(*job_->failure, job_->failureLine, false);
    else
        EndJob(JobEnd::Done, Texts::Done());
}

void LinkSession::OnPoll() {
    if (job_ && job_->awaitingPoll) {
        // This poll's answer is the head as it stands now, nothing: the refresh goes out at the next one.
        job_->awaitingPoll = false;
        StartRefresh();
    }
}
