// The window's constants operations: the panel shown from the engine's constants report, written back by
// the save command once this panel's constants are known and the values pass the constants' rules, the
// time-zone box from the operating system, and the correction kept within a byte.
#include "device/constants_rules.h"
#include "texts/user_texts.h"
#include "ui/ostrand.h"
#include "ui/vzEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimeZone>

#include <typeinfo>

namespace {

// The item the chooser's text names: the current one when it still shows it, else the first item of that
// text, else none (-1, sent as 255). A typed text that names no file is no selection, not the last pick;
// an empty text names nothing either, though the place of a file whose reply was unreadable has no name.
int ChosenItem(const QComboBox* chooser) {
    const QString text = chooser->currentText();
    const int current = chooser->currentIndex();
    if (current >= 0 && chooser->itemText(current) == text)
        return current;
    if (text.isEmpty())
        return -1;
    return chooser->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

} // namespace

void TForm1::SaveConstants() {
    // Until this panel has been read, the panel shows the PC's time zone, or another panel's identifier
    // and plans: nothing of that may be written as this panel's.
    if (!panelConstants_ || panelConstantsPort_ != PortText()) {
        AddLog(Texts::ConstantsNotRead());
        return;
    }
    const ConstantsValues values{Edit1->text(),         vzIntEdit2->Value(),
                                 vzIntEdit1->Value(),   ComboBox1->currentIndex(),
                                 ChosenItem(ComboBox2), ChosenItem(ComboBox3)};
    const QString problem = ConstantsProblem(values, shownFiles_);
    if (!problem.isEmpty()) {
        AddLog(Texts::ConstantsNotSaved(problem));
        return;
    }
    SubmitJob(JobRequest::SaveConstants(values));
}

void TForm1::ForgetPanel() {
    panelConstants_.reset();
    panelConstantsPort_.clear();
    pendingPlanMoves_.clear();
    if (plansQuestion_)
        plansQuestion_->close();
    Edit1->clear();
    vzIntEdit2->SetValue(0);
    ComboBox1->setCurrentIndex(0);
    for (QComboBox* chooser : {ComboBox2, ComboBox3}) {
        chooser->clear();
        chooser->clearEditText();
    }
}

void TForm1::OnReadConstantsReply(const ConstantsValues& values) {
    // Reports come from the port the jobs were asked on; a port change interrupts them all first.
    panelConstants_ = values;
    panelConstantsPort_ = PortText();
    Edit1->setText(values.Identifier);
    vzIntEdit2->SetValue(values.Correction);
    vzIntEdit1->SetValue(values.TimeZoneOffset);
    // An index the chooser has no item for (255 among them) leaves it without a selection.
    const auto select = [](QComboBox* chooser, int index) {
        chooser->setCurrentIndex(index < chooser->count() ? index : -1);
    };
    select(ComboBox1, values.DaylightSaving);
    select(ComboBox2, values.Plan1);
    select(ComboBox3, values.Plan2);
}

// The standard-time offset only: whether daylight time is in force is for the modem to decide.
void TForm1::ApplySystemTimeZone() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    vzIntEdit1->SetValue(QTimeZone::systemTimeZone().standardTimeOffset(now) / 60);
}

void TForm1::vzIntEdit2Change(QObject* Sender) {
    auto* edit = qobject_cast<TvzIntEdit*>(Sender);
    if (!edit)
        throw std::bad_cast();
    // The correction travels as a signed byte.
    if (edit->Value() > 127)
        edit->SetValue(127);
    if (edit->Value() < -128)
        edit->SetValue(-128);
}
