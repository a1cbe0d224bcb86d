// The window's constants operations: the panel shown from the engine's constants report, written back by
// the save command, the time-zone box from the operating system, and the correction kept within a byte.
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
    const ConstantsValues values{Edit1->text(),         vzIntEdit2->Value(),
                                 vzIntEdit1->Value(),   ComboBox1->currentIndex(),
                                 ChosenItem(ComboBox2), ChosenItem(ComboBox3)};
    SubmitJob(JobSpec::SaveConstants(values));
}

void TForm1::OnReadConstantsReply(const ConstantsValues& values) {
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
