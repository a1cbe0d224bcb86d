// The file table's grid, its look, and the listing it shows.
#include "ui/file_table.h"

#include "filestore/file_type_name.h"
#include "texts/front_texts.h"
#include "texts/window_texts.h"
#include "ui/window_look.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

namespace {

// Lays out a four-column grid and keeps a listing apart from it until the listing is shown.
// BeginListing makes one empty slot per reported file, TakeFile and TakeFreeSpace only store what
// arrives and set pending_, and ShowListing turns the stored values into cells. CurrentFile goes
// the other way, from a grid row back to an index in files_.
const QColor FixedCellColour(255, 211, 168);
constexpr int GridRowHeight = 19;

// The grid's fixed row 0 and column 0 keep their own colour whatever items the table holds.
class FixedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The fill goes first, since the base class then draws the text and any selection over it.
        // Cells without an item are filled too.
        if (index.row() == 0 || index.column() == 0)
            painter->fillRect(option.rect, FixedCellColour);
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

FileTable::FileTable(QWidget* parent) : QWidget(parent) {
    GroupBox2 = WindowLook::MakeGroupBox(this, Texts::FileSystemCaption(), 0, 0, 753, 216);
    resize(GroupBox2->size());

    StringGrid1 = new QTableWidget(2, 4, GroupBox2);
    StringGrid1->setGeometry(4, 13, 745, 196);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The widths add up to 740, which fits the grid's 745 pixels with its frame.
    const int widths[] = {30, 450, 190, 70};
    for (int c = 0; c < 4; ++c)
        StringGrid1->setColumnWidth(c, widths[c]);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setTextElideMode(Qt::ElideNone);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table doesn't take ownership of a delegate, so the grid is made its parent and deletes
    // it.
    StringGrid1->setItemDelegate(new FixedCellDelegate(StringGrid1));
    WindowLook::SetBold(StringGrid1);
    QPalette pal = StringGrid1->palette();
    pal.setColor(QPalette::Base, WindowLook::WindowColour);
    StringGrid1->setPalette(pal);
    // The signal's row and column are dropped; a receiver asks CurrentFile, which rules out the
    // rows that hold no file.
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &FileTable::rowDoubleClicked);
}

QString FileTable::Cell(int col, int row) const {
    const QTableWidgetItem* item = StringGrid1->item(row, col);
    return item ? item->text() : QString();
}

// An existing item is reused and a new one passes to the table. The row must already exist, so
// callers set the row count first.
void FileTable::SetCell(int col, int row, const QString& text) {
    if (QTableWidgetItem* item = StringGrid1->item(row, col)) {
        item->setText(text);
        return;
    }
    StringGrid1->setItem(row, col, new QTableWidgetItem(text));
}

void FileTable::Reset() {
    files_.clear();
    answered_ = 0;
    freeBytes_.reset();
    pending_ = false;
    StringGrid1->setRowCount(2);
    const QString headers[] = {Texts::FileNumberHeader(), Texts::FileNameHeader(), Texts::FileTypeHeader(),
                               Texts::FileSizeHeader()};
    for (int col = 0; col < 4; ++col) {
        SetCell(col, 0, headers[col]);
        SetCell(col, 1, QString());
    }
}

void FileTable::BeginListing(int count) {
    files_ = QList<std::optional<FileInfo>>(count);
    answered_ = 0;
    freeBytes_.reset();
    pending_ = false;
    StringGrid1->setUpdatesEnabled(false);
    // Going down to one row deletes the old file rows with their items; going straight to two
    // would keep the first file's texts.
    StringGrid1->setRowCount(1);
    StringGrid1->setRowCount(2);
    StringGrid1->setUpdatesEnabled(true);
}

void FileTable::TakeFile(const FileInfo& info, bool readable) {
    // An index beyond the count the modem reported has no row of its own.
    if (info.Index >= files_.size())
        return;
    files_[info.Index] = readable ? std::optional(info) : std::nullopt;
    // The highest index counts, not the number of reports: after 0, 1 and 3 this is 4, and a late
    // 2 doesn't lower it.
    answered_ = std::max(answered_, info.Index + 1);
    pending_ = true;
}

void FileTable::TakeFreeSpace(int bytes) {
    freeBytes_ = bytes;
    pending_ = true;
}

bool FileTable::ShowListing() {
    if (!pending_)
        return false;
    pending_ = false;
    StringGrid1->setUpdatesEnabled(false);
    // Three files give five rows: the header in 0, files in 1 to 3, free space in 4.
    StringGrid1->setRowCount(files_.size() + 2);
    for (int index = 0; index < files_.size(); ++index) {
        const std::optional<FileInfo>& file = files_[index];
        // The row is passed over, not closed up, so later files still stand at index + 1.
        if (!file)
            continue;
        const int r = index + 1;
        SetCell(0, r, QString::number(r));
        SetCell(1, r, ShownFileName(file->Name));
        SetCell(2, r, FileTypeName(file->TypeCode));
        SetCell(3, r, FileSizeText(file->Size));
    }
    if (freeBytes_)
        SetCell(1, StringGrid1->rowCount() - 1, FreeSpaceText(*freeBytes_));
    StringGrid1->setUpdatesEnabled(true);
    return true;
}

// With no current cell the row is -1, which also gives nullopt. Between BeginListing and
// ShowListing row 1 is the last row, so no file can be picked.
std::optional<int> FileTable::CurrentFile() const {
    const int r = StringGrid1->currentRow();
    // File rows only: not the header row, not the free-space row at the bottom.
    if (r <= 0 || r >= StringGrid1->rowCount() - 1)
        return std::nullopt;
    return r - 1;
}
