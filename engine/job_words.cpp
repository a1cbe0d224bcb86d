// Job kinds mapped to their texts.
#include "engine/job_words.h"

#include "texts/link_texts.h"

// Picks the text for a job's name, its ending and a panel mismatch by switching on enum values;
// nothing here keeps state. JobEndingLine builds on the rest: ChangesPanel decides whether an
// ending needs a word on the panel's state, and InterruptedState supplies it. The overload taking
// a JobResult tries the upload's file list first, then falls back to the one taking a kind.
QString JobName(JobKind kind) {
    switch (kind) {
    case JobKind::Connect:
        return Texts::JobConnect();
    case JobKind::Refresh:
        return Texts::JobRefresh();
    case JobKind::Flash:
        return Texts::JobFlash();
    case JobKind::VerifyImage:
        return Texts::JobVerifyImage();
    case JobKind::Upload:
        return Texts::JobUpload();
    case JobKind::Remove:
        return Texts::JobRemove();
    case JobKind::Erase:
        return Texts::JobErase();
    case JobKind::SaveConstants:
        return Texts::JobSaveConstants();
    }
    return Texts::JobRefresh();
}

// LinkSession::WritePort sets panelTouched before the port write is tried, so true means the panel
// may have changed, not that it did.
QString InterruptedState(JobKind kind, bool panelTouched) {
    if (!panelTouched)
        return Texts::InterruptedUntouched();
    switch (kind) {
    case JobKind::Flash:
        return Texts::InterruptedFlash();
    case JobKind::Upload:
        return Texts::InterruptedUpload();
    case JobKind::Remove:
        return Texts::InterruptedRemove();
    case JobKind::Erase:
        return Texts::InterruptedErase();
    case JobKind::SaveConstants:
        return Texts::InterruptedConstants();
    case JobKind::Connect:
    case JobKind::Refresh:
    case JobKind::VerifyImage:
        break;
    }
    // A job that only reads changes nothing, whatever went out.
    return Texts::InterruptedUntouched();
}

// With five files and two adds confirmed, LinkSession::ResultOf lists the second and third; with
// none confirmed, just the first.
QString InterruptedState(const JobResult& result) {
    if (result.kind == JobKind::Upload && result.panelTouched && !result.unfinishedFiles.isEmpty())
        return Texts::UploadMayBePartial(result.unfinishedFiles);
    return InterruptedState(result.kind, result.panelTouched);
}

bool ChangesPanel(JobKind kind) {
    switch (kind) {
    case JobKind::Flash:
    case JobKind::Upload:
    case JobKind::Remove:
    case JobKind::Erase:
    case JobKind::SaveConstants:
        return true;
    case JobKind::Connect:
    case JobKind::Refresh:
    case JobKind::VerifyImage:
        break;
    }
    return false;
}

QString JobEndingLine(const JobResult& result) {
    switch (result.end) {
    // The offset is optional, so a mismatch at address 0 still gets the advice.
    case JobEnd::VerifyFailed:
        // A verify-only job's line names the address already.
        if (result.kind == JobKind::Flash && result.mismatchOffset)
            return Texts::EndingWithState(result.line, Texts::VerifyMismatchAdvice(*result.mismatchOffset));
        break;
    case JobEnd::ModemSilent:
    case JobEnd::NoAnswer:
    case JobEnd::Interrupted:
        // Asks about the kind, not what was sent: an upload cut before its first changing frame
        // still gets the untouched text appended.
        if (ChangesPanel(result.kind))
            return Texts::EndingWithState(result.line, InterruptedState(result));
        break;
    default:
        break;
    }
    return result.line;
}

QString PanelMismatchLine(PanelMatch match, const QString& expected, const QString& found) {
    switch (match) {
    case PanelMatch::OtherFiles:
        return Texts::PanelFilesDiffer(expected);
    case PanelMatch::OtherConstants:
        return Texts::PanelConstantsDiffer(expected);
    // Same has no wording of its own and would read as another panel, so callers must rule it out
    // first.
    case PanelMatch::Same:
    case PanelMatch::OtherIdentifier:
        break;
    }
    return Texts::OtherPanel(found, expected);
}
