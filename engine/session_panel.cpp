// Which panel answers on the port: a job asked for one panel confirms it before its first change and after
// a gap in the polls, and ends with nothing more sent when another one answers. A request made against an
// earlier state of the panel, which this session's own jobs have changed since, means the panel as they
// left it.
#include "engine/link_session.h"

#include "engine/job_words.h"
#include "link/message_types.h"
#include "texts/link_texts.h"

#include <algorithm>

namespace {

// Long enough for every job a command or a window queues in one go.
constexpr std::size_t LineageKept = 32;

} // namespace

PanelFingerprint LinkSession::Expected(const PanelFingerprint& asked, const QString& port) const {
    if (port == lineagePort_ && std::find(lineage_.begin(), lineage_.end(), asked) != lineage_.end())
        return lineage_.back();
    return asked;
}

void LinkSession::FollowLineage(const Job& job, JobEnd end) {
    // A job that never reached a panel (refused, not opened, cancelled) tells nothing of one.
    if (!job.reading && !job.panelTouched)
        return;
    if (job.port != lineagePort_) {
        lineage_.clear();
        lineagePort_ = job.port;
    }
    if (!job.reading) {
        // What the panel holds after a change nobody read back is anybody's guess.
        lineage_.clear();
        return;
    }
    const std::optional<PanelFingerprint> now = PanelFingerprint::Of(*job.reading);
    // A job that confirmed its panel read the same panel at its end (a moved cable leaves a gap, which
    // asks again). Any other reading continues the line only when nothing tells it apart from its end.
    const bool continues =
        !lineage_.empty() && ((job.confirmed && end != JobEnd::OtherPanel) || *now == lineage_.back());
    if (!continues)
        lineage_.clear();
    if (lineage_.empty() || lineage_.back() != *now)
        lineage_.push_back(*now);
    if (lineage_.size() > LineageKept)
        lineage_.erase(lineage_.begin());
}

void LinkSession::OnIdentityReply(ReplyPayload payload) {
    dispatcher_.guard().IdentityAnswered();
    if (!job_ || !job_->panel)
        return;
    const std::optional<ConstantsValues> found = ParseConstantsReply(payload);
    if (!found) {
        FailAndRefresh(JobEnd::Refused, Texts::PanelNotConfirmed());
        return;
    }
    // A constants write of the job that went out may have been carried out or not; one that has not gone
    // out yet cannot be what the panel holds.
    if (*found == job_->panel->constants || (job_->writeSent && job_->written && *found == *job_->written)) {
        job_->confirmed = true;
        return;
    }
    EndOnOtherPanel(CompareConstants(job_->panel->constants, *found), found->Identifier);
}

void LinkSession::EndOnOtherPanel(PanelMatch match, const QString& found) {
    const QString& expected = job_->panel->identifier();
    QString line = PanelMismatchLine(match, expected, found);
    if (job_->panelTouched)
        line = Texts::OtherPanelAfterChanges(line, expected, ChangesSoFar());
    job_->mismatch = match;
    dispatcher_.guard().IdentityAnswered();
    FailAndRefresh(JobEnd::OtherPanel, line);
}

QString LinkSession::ChangesSoFar() const {
    switch (job_->request.kind) {
    case JobKind::Flash:
        return Texts::FirmwareMayBePartial();
    case JobKind::Upload: {
        // Files go out in order: AddFile, the count that confirms it, its data. The head says how far the
        // newest file got.
        const std::vector<UploadFile>& files = job_->request.files;
        const int confirmed = job_->addsConfirmed;
        const std::uint8_t head = queue_.empty() ? 0 : queue_.head().Type;
        const bool inData = head == TypeCode(MsgType::WriteFileData);
        const bool adding = confirmed < int(files.size()) &&
                            ((head == TypeCode(MsgType::AddFile) && dispatcher_.guard().HeadSent()) ||
                             (head == TypeCode(MsgType::GetFileCount) && queue_.headTag() == ConfirmAdd));
        QStringList written;
        for (int i = 0; i < confirmed - (inData ? 1 : 0); ++i)
            written << files[std::size_t(i)].path;
        std::optional<QString> partial;
        if (inData && confirmed > 0)
            partial = files[std::size_t(confirmed - 1)].path;
        else if (adding)
            partial = files[std::size_t(confirmed)].path;
        return Texts::UploadSoFar(written, partial);
    }
    case JobKind::Remove:
        return Texts::FileMayBeRemoved();
    case JobKind::Erase:
        return Texts::FilesMayBeErased();
    case JobKind::SaveConstants:
        return Texts::ConstantsMayBeWritten();
    case JobKind::Connect:
    case JobKind::Refresh:
    case JobKind::VerifyImage:
        break;
    }
    return {};
}
