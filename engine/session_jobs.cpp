// The jobs that change the panel: firmware, upload, removal, erase and the constants; each ends by
// queueing the refresh that shows the result.
#include "engine/link_session.h"

#include "device/firmware.h"
#include "filestore/file_upload.h"
#include "link/message_types.h"
#include "texts/user_texts.h"

void LinkSession::Flash(const std::optional<QByteArray>& image) {
    if (image)
        QueueFirmware(*image);
    RequestStatus();
    AddLog(Texts::FlashStarted());
}

void LinkSession::QueueFirmware(const QByteArray& image) {
    const std::optional<std::vector<ProgramBlock>> blocks = BuildProgramBlocks(image);
    if (!blocks) {
        events_.StatusText(FirmwareTooLargeText());
        return;
    }
    // Write every block, then send the same blocks again for the modem to compare.
    const CommandQueue::PushRun run(queue_);
    for (MsgType pass : {MsgType::WriteProgram, MsgType::VerifyProgram})
        for (const ProgramBlock& block : *blocks)
            PushCommand(TypeCode(pass), block.data(), ProgramBlockLength);
}

void LinkSession::OnVerifyReply(ReplyPayload payload) {
    if (!IsVerifyFailure(payload))
        return;
    AddLog(JobEndLine(JobEnd::VerifyFailed));
    ClearQueue();
    events_.JobEnded(JobEnd::VerifyFailed);
}

void LinkSession::Upload(const QString& path, const QByteArray& contents, bool tooLarge) {
    QueueFileUpload(path, contents, tooLarge);
    AddLog(Texts::UploadStarted());
}

void LinkSession::QueueFileUpload(const QString& FileName, const QByteArray& contents, bool tooLarge) {
    // The whole upload is built before anything is queued, so a refusal queues nothing.
    const FileUpload upload = tooLarge ? FileUpload{UploadRefusal::urTooLarge, {}, {}}
                                       : BuildFileUpload(FileName, contents, FreeSpace);
    if (upload.Refusal != UploadRefusal::urNone) {
        events_.StatusText(UploadRefusalText(upload.Refusal));
        events_.JobEnded(JobEnd::Refused);
        return;
    }
    const CommandQueue::PushRun run(queue_);
    for (const QueuedCommand& command : upload.Commands)
        PushCommand(command.Type, command.Payload, command.Length);
}

void LinkSession::EraseFiles() {
    PushCommand(TypeCode(MsgType::EraseFiles), nullptr, 1);
    AddLog(Texts::EraseStarted());
}

void LinkSession::RemoveFile(std::uint8_t index) {
    PushCommand(TypeCode(MsgType::RemoveFile), &index, 2);
    RequestStatus();
}

void LinkSession::SaveConstants(const ConstantsValues& values) {
    StoreConstants(ConstantsBuffer, values);
    // A push copies the buffer, so the write and the verification carry the same bytes.
    PushCommand(TypeCode(MsgType::WriteConstants), ConstantsBuffer.data(), ConstantsLength);
    PushCommand(TypeCode(MsgType::VerifyConstants), ConstantsBuffer.data(), ConstantsLength);
    RequestStatus();
}
