// The constants panel's boxes, their places, and what they mark as the user types.
#include "ui/constants_panel.h"

#include "device/constants_rules.h"
#include "texts/front_texts.h"
#include "texts/window_texts.h"
#include "ui/plan_chooser.h"
#include "ui/vzEdit.h"
#include "ui/window_look.h"

#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>

#include <typeinfo>

using WindowLook::MakeCombo;
using WindowLook::MakeLabel;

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

ConstantsPanel::ConstantsPanel(QWidget* parent) : QWidget(parent) {
    GroupBox1 = WindowLook::MakeGroupBox(this, Texts::ConstantsCaption(), 0, 0, 377, 241);
    resize(GroupBox1->size());

    Label7 = MakeLabel(GroupBox1, 8, 16, Texts::IdentifierLabel());
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setGeometry(176, 12, 193, 19);
    // No length limit of the box's own: a pasted text would be cut without a word. A save refuses an
    // identifier the modem cannot hold and says why.

    Label8 = MakeLabel(GroupBox1, 8, 40, Texts::CorrectionLabel());
    vzIntEdit2 = new TvzIntEdit(GroupBox1);
    vzIntEdit2->setGeometry(176, 38, 145, 19);
    WindowLook::SetBold(vzIntEdit2);
    vzIntEdit2->OnChange = [this](QObject* Sender) { vzIntEdit2Change(Sender); };
    Label9 = MakeLabel(GroupBox1, 328, 40, Texts::PpmUnit());

    Label1 = MakeLabel(GroupBox1, 8, 64, Texts::TimeZoneLabel());
    vzIntEdit1 = new TvzIntEdit(GroupBox1);
    vzIntEdit1->setGeometry(176, 62, 145, 19);
    WindowLook::SetBold(vzIntEdit1);
    vzIntEdit1->OnChange = [this](QObject* Sender) { vzIntEdit1Change(Sender); };
    Label3 = MakeLabel(GroupBox1, 328, 64, Texts::MinutesUnit());

    Label2 = MakeLabel(GroupBox1, 8, 88, Texts::DaylightLabel());
    ComboBox1 = MakeCombo(GroupBox1, 176, 86, 195);
    ComboBox1->addItems(DaylightSavingNames());
    ComboBox1->setCurrentIndex(0);

    Label5 = MakeLabel(GroupBox1, 8, 112, Texts::PlanLabel(1));
    ComboBox2 = MakeCombo(GroupBox1, 120, 110, 251);
    Label6 = MakeLabel(GroupBox1, 8, 136, Texts::PlanLabel(2));
    ComboBox3 = MakeCombo(GroupBox1, 120, 134, 251);
    // The plan choosers get up to 255 items per file list; an editable box's completer re-filters the
    // whole list on every insert (about 30 us per item here). Only the chosen index travels to the modem,
    // so typed text needs no completion.
    ComboBox2->setCompleter(nullptr);
    ComboBox3->setCompleter(nullptr);

    QWidget::setTabOrder(vzIntEdit1, ComboBox1);
    QWidget::setTabOrder(ComboBox1, Edit1);
    QWidget::setTabOrder(Edit1, ComboBox2);
    QWidget::setTabOrder(ComboBox2, ComboBox3);
    QWidget::setTabOrder(ComboBox3, vzIntEdit2);
}

ConstantsValues ConstantsPanel::Values() const {
    return ConstantsValues{Edit1->text(),
                           vzIntEdit2->Value(),
                           vzIntEdit1->Value(),
                           ComboBox1->currentIndex(),
                           PlanChooser::Chosen(ComboBox2),
                           PlanChooser::Chosen(ComboBox3)};
}

void ConstantsPanel::Show(const ConstantsValues& values) {
    Edit1->setText(values.Identifier);
    vzIntEdit2->SetValue(values.Correction);
    vzIntEdit1->SetValue(values.TimeZoneOffset);
    // A mode the chooser has no item for leaves it without a selection, which a save refuses.
    ComboBox1->setCurrentIndex(values.DaylightSaving < ComboBox1->count() ? values.DaylightSaving : -1);
    PlanChooser::Select(ComboBox2, values.Plan1);
    PlanChooser::Select(ComboBox3, values.Plan2);
}

void ConstantsPanel::Clear() {
    Edit1->clear();
    vzIntEdit2->SetValue(0);
    ComboBox1->setCurrentIndex(0);
    for (QComboBox* chooser : {ComboBox2, ComboBox3}) {
        chooser->clear();
        chooser->clearEditText();
    }
}

// The standard-time offset only: whether daylight time is in force is for the modem to decide.
void ConstantsPanel::ShowSystemTimeZone() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    vzIntEdit1->SetValue(QTimeZone::systemTimeZone().standardTimeOffset(now) / 60);
}

void ConstantsPanel::ResetPlans() {
    for (QComboBox* chooser : {ComboBox2, ComboBox3})
        PlanChooser::Reset(chooser);
}

void ConstantsPanel::ListPlanFiles(const QList<std::optional<FileInfo>>& files, int answered) {
    for (QComboBox* chooser : {ComboBox2, ComboBox3}) {
        chooser->setUpdatesEnabled(false);
        for (int index = 0; index < answered && index < files.size(); ++index)
            PlanChooser::SetFile(chooser, index,
                                 files[index] ? ShownFileName(files[index]->Name) : QString());
        chooser->setUpdatesEnabled(true);
    }
}

void ConstantsPanel::vzIntEdit2Change(QObject* Sender) {
    TvzIntEdit* edit = IntEdit(Sender);
    MarkValue(edit, CorrectionProblem(edit->Value()));
}

void ConstantsPanel::vzIntEdit1Change(QObject* Sender) {
    TvzIntEdit* edit = IntEdit(Sender);
    const QString problem = TimeZoneProblem(edit->Value());
    MarkValue(edit, problem.isEmpty() ? TimeZoneDoubt(edit->Value()) : problem);
}
