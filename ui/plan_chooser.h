// The annual-plan choosers of the constants panel. Item i names stored file i, as the modem numbers them;
// behind the files come "нет" (no plan, 255) and, when the panel's plan names a number the store does not
// hold, that number as an item of its own. Every item carries the plan byte it stands for, so a save
// writes back exactly what the panel holds unless the user picks something else.
#pragma once

#include <QString>

class QComboBox;

namespace PlanChooser {

// A new file list: only "нет", nothing selected until the constants come.
void Reset(QComboBox* chooser);
// The item of file `index`, placed by its index; the files before it keep their places, named or not.
void SetFile(QComboBox* chooser, int index, const QString& name);
// Selects the item of plan byte `plan`, adding the item of a file number the store does not hold.
void Select(QComboBox* chooser, int plan);
// The plan byte the chooser's text names: the current item while it still shows it, else the first item
// of that text, else no plan (255). A typed text that names no item is no plan, not the last pick.
int Chosen(const QComboBox* chooser);

} // namespace PlanChooser
