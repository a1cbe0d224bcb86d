// The plan choosers' items and the plan byte each stands for.
#include "ui/plan_chooser.h"

#include "device/constants_rules.h"
#include "texts/front_texts.h"
#include "texts/service_texts.h"

#include <QComboBox>

namespace PlanChooser {

void Reset(QComboBox* chooser) {
    chooser->clear();
    chooser->addItem(Texts::PlanNone(), NoPlan);
    // A combo box selects its first item by itself; the plan is the constants' to select.
    chooser->setCurrentIndex(-1);
    chooser->clearEditText();
}

void SetFile(QComboBox* chooser, int index, const QString& name) {
    const int selected = chooser->currentIndex();
    // Files come in index order, in front of "нет"; a place left by a reply too short to read stays
    // empty but holds its file's number.
    const auto isFile = [chooser](int item) {
        return item < chooser->count() && chooser->itemData(item).toInt() == item;
    };
    int files = 0;
    while (isFile(files))
        ++files;
    for (; files < index; ++files)
        chooser->insertItem(files, QString(), files);
    if (index < files)
        chooser->setItemText(index, name);
    else
        chooser->insertItem(index, name, index);
    if (chooser->currentIndex() != selected)
        chooser->setCurrentIndex(selected);
}

void Select(QComboBox* chooser, int plan) {
    int item = chooser->findData(plan);
    if (item < 0) {
        // The panel's plan names a number with no file behind it: shown as that, never as "нет", and
        // written back as it is unless the user picks another.
        chooser->addItem(Texts::PlanFileMissing(plan + 1), plan);
        item = chooser->count() - 1;
    }
    chooser->setCurrentIndex(item);
}

int Chosen(const QComboBox* chooser) {
    const QString text = chooser->currentText();
    const int current = chooser->currentIndex();
    int item = current >= 0 && chooser->itemText(current) == text ? current : -1;
    // An empty text names nothing, though the place of a file whose reply was unreadable has no name.
    if (item < 0 && !text.isEmpty())
        item = chooser->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return item < 0 ? NoPlan : chooser->itemData(item).toInt();
}

} // namespace PlanChooser
