// The window's constants operations: the panel shown from the engine's constants report, written back by
// the save command once this panel's constants are known and the values pass the constants' rules (or the
// user confirms the unusual ones), the time-zone box from the operating system, and the number boxes
// marking a value the panel cannot take or would most likely not want.
#include "device/constants_rules.h"
#include "engine/job_words.h"
#include "texts/user_texts.h"
#include "ui/ostrand.h"
#include "ui/plan_chooser.h"
#include "ui/vzEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimeZone>

#include <typeinfo>

namespace {

// The box says what is wrong as the user types, in the words the save would use; nothing is cut.
void MarkValue(TvzIntEdit* edit, const QString& problem) {
    edit->setToolTip(problem);
    edit->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("QLineEdit { color: #c00000; }"));
}

TvzIntEdit* IntEdit(QObject* Sender) {
    auto* edit = qobject_cast<TvzIntEdit*>(Sender);
    if (!edit)
        throw std::bad_cast();
    return edit;
}

} // namespace

void TForm1::SaveConstants() {
    // Until this panel has been read, the panel shows the PC's time zone, or another panel's identifier
    // and plans: nothing of that may be written as this panel's.
    if (!panelConstants_ || panelConstantsPort_ != PortText()) {
        AddLog(Texts::ConstantsNotRead());
        return;
    }
    const ConstantsValues values{Edit1->text(),
                                 vzIntEdit2->Value(),
                                 vzIntEdit1->Value(),
                                 ComboBox1->currentIndex(),
                                 PlanChooser::Chosen(ComboBox2),
                                 PlanChooser::Chosen(ComboBox3)};
    const ConstantsCheck check = CheckConstants(values, *panelConstants_, shownFiles_);
    if (!check.refusal.isEmpty()) {
        AddLog(Texts::ConstantsNotSaved(check.refusal));
        return;
    }
    if (!check.doubts.isEmpty() &&
        !AskYesNo(QMessageBox::Warning, Texts::ConstantsQuestion(check.doubts), QMessageBox::No))
        return;
    SubmitJob(JobRequest::SaveConstants(values));
}

void TForm1::ForgetPanel() {
    panelConstants_.reset();
    panelConstantsPort_.clear();
    shownPanel_.reset();
    Edit1->clear();
    vzIntEdit2->SetValue(0);
    ComboBox1->setCurrentIndex(0);
    for (QComboBox* chooser : {ComboBox2, ComboBox3}) {
        chooser->clear();
        chooser->clearEditText();
    }
}

void TForm1::OnPanelRead(const PanelReading& reading) {
    shownPanel_ = PanelFingerprint::Of(reading);
}

void TForm1::AskForShownPanel(JobRequest& request) const {
    if (ChangesPanel(request.kind) && !request.panel)
        request.panel = shownPanel_;
}

void TForm1::OnReadConstantsReply(const ConstantsValues& values) {
    // Reports come from the port the jobs were asked on; a port change interrupts them all first.
    panelConstants_ = values;
    panelConstantsPort_ = PortText();
    Edit1->setText(values.Identifier);
    vzIntEdit2->SetValue(values.Correction);
    vzIntEdit1->SetValue(values.TimeZoneOffset);
    // A mode the chooser has no item for leaves it without a selection, which a save refuses.
    ComboBox1->setCurrentIndex(values.DaylightSaving < ComboBox1->count() ? values.DaylightSaving : -1);
    PlanChooser::Select(ComboBox2, values.Plan1);
    PlanChooser::Select(ComboBox3, values.Plan2);
}

// The standard-time offset only: whether daylight time is in force is for the modem to decide.
void TForm1::ApplySystemTimeZone() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    vzIntEdit1->SetValue(QTimeZone::systemTimeZone().standardTimeOffset(now) / 60);
}

void TForm1::vzIntEdit2Change(QObject* Sender) {
    TvzIntEdit* edit = IntEdit(Sender);
    MarkValue(edit, CorrectionProblem(edit->Value()));
}

void TForm1::vzIntEdit1Change(QObject* Sender) {
    TvzIntEdit* edit = IntEdit(Sender);
    const QString problem = TimeZoneProblem(edit->Value());
    MarkValue(edit, problem.isEmpty() ? TimeZoneDoubt(edit->Value()) : problem);
}
