// Results at a glance: the status bar shows the running job's phase, then how the last job ended in the
// colour of that ending, until the next job starts; the log says what a job cut short may have left on the
// panel; Esc and the tool button cut the running job at its next safe point.
#include "engine/job_words.h"
#include "texts/link_texts.h"
#include "texts/window_texts.h"
#include "ui/com_cfg.h"
#include "ui/ostrand.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace {

QString PhaseWord(JobProgress::Phase phase) {
    switch (phase) {
    case JobProgress::Phase::Writing:
        return Texts::PhaseWriting();
    case JobProgress::Phase::Verifying:
        return Texts::PhaseVerifying();
    case JobProgress::Phase::AwaitingModem:
        return Texts::PhaseAwaitingModem();
    case JobProgress::Phase::Reading:
        break;
    }
    return Texts::PhaseReading();
}

TForm1::StatusTone ToneOf(const JobResult& result) {
    switch (result.end) {
    case JobEnd::Done:
        return TForm1::StatusTone::Success;
    case JobEnd::Refused:
        return TForm1::StatusTone::Refusal;
    case JobEnd::OtherPanel:
        // Amber only while the panel the job was asked for was left as it was.
        return result.panelTouched ? TForm1::StatusTone::Failure : TForm1::StatusTone::Refusal;
    default:
        return TForm1::StatusTone::Failure;
    }
}

} // namespace

QColor TForm1::StatusToneColour(StatusTone tone) {
    // Dark shades: the text stands on the window's light background.
    switch (tone) {
    case StatusTone::Success:
        return QColor(0, 110, 30);
    case StatusTone::Failure:
        return QColor(192, 0, 0);
    case StatusTone::Refusal:
        return QColor(170, 95, 0);
    case StatusTone::Plain:
        break;
    }
    return QPalette().color(QPalette::WindowText);
}

void TForm1::ShowStatus(const QString& text, StatusTone tone) {
    statusTone_ = tone;
    QPalette pal = StatusBar1->palette();
    pal.setColor(QPalette::WindowText, StatusToneColour(tone));
    StatusBar1->setPalette(pal);
    StatusBar1->showMessage(text);
    // A long ending may not fit beside the line's readout.
    StatusBar1->setToolTip(text);
}

void TForm1::ShowJobStart(JobKind kind) {
    runningKind_ = kind;
    cancelAsked_ = false;
    ToolButton15->setEnabled(true);
    if (!phaseTimer_) {
        phaseTimer_ = new QTimer(this);
        phaseTimer_->setInterval(PhasePaintMs);
        connect(phaseTimer_, &QTimer::timeout, this, &TForm1::ShowJobPhase);
    }
    StartPaintGathering();
    // The last ending stays until now: the status bar belongs to the job that runs.
    ShowStatus(Texts::JobUnderWay(JobName(kind)), StatusTone::Plain);
    ShowJobPhase();
    phaseTimer_->start();
}

void TForm1::ShowJobPhase() {
    // Read at the timer's pace, not reported with every reply: a firmware pass has thousands of them.
    const std::optional<JobProgress> progress =
        engine.Call([](LinkEngine& e) { return e.session().Progress(); });
    if (!progress || !runningKind_ || progress->kind != *runningKind_)
        return;
    const QString text =
        Texts::JobPhase(JobName(progress->kind), PhaseWord(progress->phase), progress->percent);
    if (text != StatusBar1->currentMessage())
        ShowStatus(text, StatusTone::Plain);
}

// Lines go to the log with ShowLog: this runs among the engine's reports, and its lines belong right after
// the job's own.
void TForm1::ShowJobEnding(const JobResult& result) {
    // A job that waited and never ran leaves the ending of the one that did.
    if (result.end == JobEnd::Cancelled)
        return;
    runningKind_.reset();
    ToolButton15->setEnabled(false);
    if (phaseTimer_)
        phaseTimer_->stop();
    // The ending is painted at once, with whatever the job's last replies changed.
    if (paintGather_)
        paintGather_->stop();
    PaintGathered();
    const bool cancelled = cancelAsked_ && result.end == JobEnd::Interrupted;
    cancelAsked_ = false;
    const QString job = JobName(result.kind);
    if (cancelled) {
        const QString state = InterruptedState(result);
        ShowLog(Texts::JobCancelled(job, state));
        ShowStatus(Texts::JobStatus(job, Texts::EndingWithState(Texts::CancelledByUser(), state)),
                   StatusTone::Refusal);
        return;
    }
    if (result.end == JobEnd::PortUnavailable && ChosenPort.name().isEmpty()) {
        // The first start: nothing chosen yet, and the way to choose.
        ShowLog(Texts::NoPortChosen());
        ShowStatus(Texts::NoPortChosen(), StatusTone::Refusal);
        return;
    }
    switch (result.end) {
    case JobEnd::ModemSilent:
    case JobEnd::NoAnswer:
    case JobEnd::Interrupted:
        if (ChangesPanel(result.kind))
            ShowLog(Texts::JobCutShort(job, InterruptedState(result)));
        break;
    case JobEnd::VerifyFailed:
        if (result.kind == JobKind::Flash && result.mismatchOffset)
            ShowLog(Texts::Sentence(Texts::VerifyMismatchAdvice(*result.mismatchOffset)));
        break;
    default:
        break;
    }
    // A port that did not open: why, rather than that it did not.
    const QString line = result.end == JobEnd::PortUnavailable && !result.reason.isEmpty()
                             ? result.reason
                             : JobEndingLine(result);
    ShowStatus(Texts::JobStatus(job, line), ToneOf(result));
}

void TForm1::ToolButton15Click() {
    if (!runningKind_)
        return;
    cancelAsked_ = true;
    // The interrupt follows everything asked of the engine before it, so it finds the job that runs now, or
    // nothing when that job has just ended by itself.
    Post([](LinkSession& s) { s.Interrupt(); });
}
