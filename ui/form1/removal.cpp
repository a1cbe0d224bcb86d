// The window's removal commands: erase the whole store after a warning, or remove one file by double-click.
#include "texts/user_texts.h"
#include "ui/ostrand.h"

#include <QMessageBox>
#include <QTableWidget>

void TForm1::ToolButton8Click() {
    if (!AskYesNo(QMessageBox::Warning, Texts::EraseWarning(), QMessageBox::No))
        return;
    SubmitJob(JobRequest::Erase());
}

void TForm1::StringGrid1DblClick() {
    const int r = StringGrid1->currentRow();
    // File rows only: not the header row, not the free-space row at the bottom.
    if (r <= 0 || r >= StringGrid1->rowCount() - 1)
        return;
    // The row's file as the table shows it: the engine removes it only if the panel still holds it there.
    const int index = r - 1;
    SubmitJob(JobRequest::Remove(static_cast<std::uint8_t>(index), shownFiles_.value(index)));
}
