// The panel's file table: the header row, one row per stored file, and the free space in the last row.
// A reading's rows are taken as the engine reports them and put into the grid in one pass when the
// listing is over: filling a shown grid row by row costs painting on both processors while the link is
// still answering the modem.
#pragma once

#include "filestore/file_list.h"

#include <QList>
#include <QWidget>

#include <optional>

class QGroupBox;
class QTableWidget;

class FileTable final : public QWidget {
    Q_OBJECT
public:
    explicit FileTable(QWidget* parent);

    QGroupBox* GroupBox2 = nullptr;
    // Row 0 holds the header texts and column 0 the row numbers; file rows are r >= 1, the free space is
    // in the last row.
    QTableWidget* StringGrid1 = nullptr;

    // Cells, addressed like the grid's Cells[col][row].
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);

    // The headers over one empty row, and no files.
    void Reset();
    // A listing of `count` files begins: the grid shrinks to the header and one empty row at once, and
    // gets its rows when the listing is shown: growing a shown grid to 257 rows lays it out and paints it
    // again while the link is answering the modem.
    void BeginListing(int count);
    // A file's row (an unreadable one keeps its place) and the free space, kept until ShowListing.
    void TakeFile(const FileInfo& info, bool readable);
    void TakeFreeSpace(int bytes);
    // Puts what the listing has brought since its beginning into the grid, in one pass; false when there
    // was nothing new to show.
    bool ShowListing();

    // The files as the last listing named them, by index (nullopt: not read, or unreadable), as soon as
    // they are reported: a removal or an upload is checked against them.
    const QList<std::optional<FileInfo>>& Files() const { return files_; }
    // How many places the listing has answered so far, unreadable ones included: the plan choosers offer
    // as many.
    int Answered() const { return answered_; }
    // The index of the file on the grid's current row; nullopt on the header or the free-space row.
    std::optional<int> CurrentFile() const;

signals:
    void rowDoubleClicked();

private:
    QList<std::optional<FileInfo>> files_;
    int answered_ = 0;
    std::optional<int> freeBytes_;
    bool pending_ = false;
};
