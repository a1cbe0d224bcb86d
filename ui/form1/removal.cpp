// The window's removal commands: erase the whole store after a warning, or remove one file by double-click.
#include "texts/window_texts.h"
#include "ui/file_table.h"
#include "ui/ostrand.h"

#include <QMessageBox>

void TForm1::ToolButton8Click() {
    if (!AskYesNo(QMessageBox::Warning, Texts::EraseWarning(), QMessageBox::No))
        return;
    SubmitJob(JobRequest::Erase());
}

void TForm1::StringGrid1DblClick() {
    const std::optional<int> index = Files->CurrentFile();
    if (!index)
        return;
    // The row's file as the table lists it: the engine removes it only if the panel still holds it there.
    SubmitJob(JobRequest::Remove(static_cast<std::uint8_t>(*index), Files->Files().value(*index)));
}
