// The running job's phase and how far its firmware pass has come, read from what is left in its queue: the
// commands of a pass are all queued at its start, so what remains of them tells how far it is.
#include "engine/link_session.h"

#include "device/firmware.h"
#include "link/message_types.h"

#include <algorithm>

std::optional<JobProgress> LinkSession::Progress() const {
    if (!job_)
        return std::nullopt;
    JobProgress progress;
    progress.kind = job_->request.kind;
    if (job_->awaitingPoll) {
        progress.phase = JobProgress::Phase::AwaitingModem;
        return progress;
    }
    if (job_->reading)
        return progress;
    int programWrites = 0;
    int programVerifies = 0;
    bool changes = false;
    bool verifies = false;
    for (int i = 0; i < queue_.size(); ++i) {
        const std::uint8_t type = queue_.at(i).Type;
        if (type == TypeCode(MsgType::WriteProgram))
            ++programWrites;
        else if (type == TypeCode(MsgType::VerifyProgram))
            ++programVerifies;
        else if (type == TypeCode(MsgType::VerifyConstants))
            verifies = true;
        else if (const MessageTypeInfo* info = FindMessageType(type); info && info->effect != Effect::Reads)
            changes = true;
    }
    const auto share = [&](int left) {
        const auto blocks = static_cast<int>(ProgramBlockCount(job_->request.image.size()));
        return std::clamp((blocks - left) * 100 / blocks, 0, 100);
    };
    if (programWrites > 0) {
        progress.phase = JobProgress::Phase::Writing;
        progress.percent = share(programWrites);
    } else if (programVerifies > 0) {
        progress.phase = JobProgress::Phase::Verifying;
        progress.percent = share(programVerifies);
    } else if (changes) {
        progress.phase = JobProgress::Phase::Writing;
    } else if (verifies) {
        progress.phase = JobProgress::Phase::Verifying;
    }
    return progress;
}
