// The window's side of the refresh: the refresh command, and the file table and annual-plan choosers that
// the engine's file-list reports fill.
#include "filestore/file_type_name.h"
#include "texts/user_texts.h"
#include "ui/ostrand.h"
#include "ui/plan_chooser.h"

#include <QComboBox>
#include <QTableWidget>

void TForm1::ToolButton1Click() {
    SubmitJob(JobRequest::Refresh());
}

void TForm1::OnFileCountReply(int count) {
    // A new reading empties the plan choosers: until it completes, the constants shown are not the panel's,
    // and a save would write plans the choosers lost. The panel shown is known again at its end.
    panelConstants_.reset();
    shownPanel_.reset();
    for (QComboBox* chooser : {ComboBox2, ComboBox3})
        PlanChooser::Reset(chooser);
    // One pass of bare row changes, not a cell at a time: a full store has 257 rows, and every cell set
    // one by one costs the window a layout.
    shownFiles_ = QList<std::optional<FileInfo>>(count);
    StringGrid1->setUpdatesEnabled(false);
    StringGrid1->setRowCount(1);
    StringGrid1->setRowCount(count + 2);
    StringGrid1->setUpdatesEnabled(true);
}

void TForm1::OnFileInfoReply(const FileInfo& info, bool readable) {
    const int r = info.Index + 1;
    // Only file rows; an index beyond the count the modem reported has no row of its own.
    if (info.Index < shownFiles_.size())
        shownFiles_[info.Index] = readable ? std::optional(info) : std::nullopt;
    if (readable && r < StringGrid1->rowCount() - 1) {
        SetGridCell(0, r, QString::number(r));
        SetGridCell(1, r, ShownFileName(info.Name));
        SetGridCell(2, r, FileTypeName(info.TypeCode));
        SetGridCell(3, r, FileSizeText(info.Size));
    }
    // A reply too short to read still takes its place. The choosers stay without a selection until the
    // constants set one.
    for (QComboBox* chooser : {ComboBox2, ComboBox3})
        PlanChooser::SetFile(chooser, info.Index, ShownFileName(info.Name));
}

void TForm1::OnFreeSpaceReply(int freeBytes) {
    SetGridCell(1, StringGrid1->rowCount() - 1, FreeSpaceText(freeBytes));
}

void TForm1::ResetFileGrid() {
    shownFiles_.clear();
    StringGrid1->setRowCount(2);
    const QString headers[] = {Texts::FileNumberHeader(), Texts::FileNameHeader(), Texts::FileTypeHeader(),
                               Texts::FileSizeHeader()};
    for (int col = 0; col < 4; ++col) {
        SetGridCell(col, 0, headers[col]);
        SetGridCell(col, 1, QString());
    }
}
