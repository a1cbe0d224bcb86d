// Each cell carries the value it sorts by (times as UTC text, counts as numbers) beside the text shown, so
// that sorting by a column sorts by what it means rather than by how it reads.
#include "ui/register_dialog.h"

#include "register/content_store.h"
#include "register/record_copy.h"
#include "register/register_page.h"
#include "register/register_report.h"
#include "texts/front_texts.h"
#include "texts/register_texts.h"
#include "texts/window_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The key of the row's panel, set on every cell, so a row leads back to its panel however the
// table is sorted or filtered.
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int SortRole = Qt::UserRole + 2;

// The column numbers follow the cell order of CellsOf, so a column moved there must move here too.
// A panel without a state gets -1 and sorts below one with 0 files or 0 free bytes; a missing
// backup time gives an empty text, which sorts before every date. Other columns are lower-cased
// because the proxy compares text case-sensitively by default.
QVariant SortValue(const PanelSummary& p, int column, const QString& shown) {
    switch (column) {
    case 1:
        return p.lastAt.toString(Qt::ISODateWithMs);
    case 5:
        return p.state ? QVariant(int(p.state->files.size())) : QVariant(-1);
    case 6:
        return p.state ? QVariant(p.state->freeBytes) : QVariant(-1);
    case 8:
        return p.backupAt.isValid() ? p.backupAt.toString(Qt::ISODateWithMs) : QString();
    default:
        return shown.toLower();
    }
}

} // namespace

// Builds the widgets from top to bottom, connects them, and only then loads the register. Choosing
// a table row fills the list of records, and the record chosen there decides whether comparing and
// restoring are possible.
RegisterDialog::RegisterDialog(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), index_(RegisterLayout(dataFolder)) {
    setWindowTitle(Texts::RegisterPageTitle());
    auto* layout = new QVBoxLayout(this);
    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(Texts::RegisterFilterHint());
    filter_->setClearButtonEnabled(true);
    layout->addWidget(filter_);

    model_ = new QStandardItemModel(this);
    model_->setHorizontalHeaderLabels(PanelColumnNames());
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(SortRole);
    // Column -1 makes the filter look in every column.
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(filter_, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);

    auto* split = new QSplitter(Qt::Vertical, this);
    table_ = new QTableView(split);
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // The row is the proxy's, as shown, not the model's; ShowHistory looks it up through the proxy
    // too.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ShowHistory(i.row()); });
    history_ = new QPlainTextEdit(split);
    history_->setReadOnly(true);
    history_->setLineWrapMode(QPlainTextEdit::NoWrap);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    // The chosen panel's records and what can be done with one.
    auto* chosen = new QHBoxLayout;
    records_ = new QComboBox(this);
    // The width comes from the minimum length set below, not from the longest record, so a long
    // item does not widen the dialog.
    records_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    records_->setMinimumContentsLength(40);
    records_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* recordLabel = new QLabel(Texts::RegisterRecordLabel(), this);
    recordLabel->setBuddy(records_);
    withFiles_ = new QCheckBox(Texts::RestoreWithFilesBox(), this);
    compare_ = new QPushButton(Texts::RegisterCompareButton(), this);
    restore_ = new QPushButton(Texts::RegisterRestoreButton(), this);
    chosen->addWidget(recordLabel);
    chosen->addWidget(records_, 1);
    chosen->addWidget(withFiles_);
    chosen->addWidget(compare_);
    chosen->addWidget(restore_);
    layout->addLayout(chosen);
    reason_ = new QLabel(this);
    reason_->setWordWrap(true);
    layout->addWidget(reason_);
    // The selection model is made by setModel(), so this connection has to come after it.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RegisterDialog::ChoosePanel);
    connect(records_, &QComboBox::currentIndexChanged, this, &RegisterDialog::UpdateButtons);
    connect(compare_, &QPushButton::clicked, this, [this] {
        // The copy is built anew at the click; when none can be built, nothing is emitted.
        QString name;
        if (const std::optional<BackupCopy> copy = ChosenCopy(&name))
            emit compareRequested(*copy, name);
    });
    connect(restore_, &QPushButton::clicked, this, [this] {
        QString name;
        if (const std::optional<BackupCopy> copy = ChosenCopy(&name))
            emit restoreRequested(*copy, name, withFiles_->isChecked());
    });

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* csv = buttons->addButton(Texts::RegisterExportCsv(), QDialogButtonBox::ActionRole);
    QPushButton* html = buttons->addButton(Texts::RegisterExportHtml(), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(Texts::CloseButton(), QDialogButtonBox::RejectRole);
    connect(csv, &QPushButton::clicked, this, [this] { AskExport(false); });
    connect(html, &QPushButton::clicked, this, [this] { AskExport(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(1100, 600);
    // Load() writes to the table and to status_, so both must exist by now. It selects no panel,
    // hence the separate UpdateButtons() that disables the buttons and shows the first reason.
    Load();
    UpdateButtons();
}

// Appends rows without clearing the model, so it fits the single call from the constructor. When
// the index cannot be refreshed, the table stays empty and the status line shows the error.
void RegisterDialog::Load() {
    QString error;
    if (!index_.Refresh(&error)) {
        status_->setText(error);
        return;
    }
    panels_ = index_.Panels();
    for (const PanelSummary& p : panels_) {
        const QStringList cells = CellsOf(p).List();
        QList<QStandardItem*> row;
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QStandardItem(cells[c]);
            item->setData(p.key, KeyRole);
            item->setData(SortValue(p, c, cells[c]), SortRole);
            row << item;
        }
        model_->appendRow(row);
    }
    // The panels with the latest time in column 1 come first.
    table_->sortByColumn(1, Qt::DescendingOrder);
    table_->resizeColumnsToContents();
    const qsizetype skipped = index_.Skipped().size();
    // One line for three cases, the first that holds: no panels, some records skipped, otherwise
    // the data folder.
    status_->setText(panels_.isEmpty() ? Texts::PanelsNone()
                     : skipped         ? Texts::RegisterSkipped(int(skipped))
                                       : index_.layout().data);
}

// Goes through the proxy, so the keys come in the order shown and without the rows filtered out.
QStringList RegisterDialog::ShownKeys() const {
    QStringList keys;
    for (int r = 0; r < proxy_->rowCount(); ++r)
        keys << proxy_->index(r, 0).data(KeyRole).toString();
    return keys;
}

// A key that matches no loaded panel leaves the history text as it was.
void RegisterDialog::ShowHistory(int row) {
    const QString key = proxy_->index(row, 0).data(KeyRole).toString();
    for (const PanelSummary& p : panels_)
        if (p.key == key) {
            history_->setPlainText(HistoryText(p, HistoryOf(index_.History(key))));
            return;
        }
}

// Both exports end here, so the status line tells of success and failure alike.
bool RegisterDialog::Write(const QString& path, const QByteArray& bytes) {
    QString error;
    const bool written = WriteReportFile(path, bytes, &error);
    status_->setText(written ? Texts::RegisterExported(path) : Texts::RegisterNotExported(path, error));
    return written;
}

// Exports every loaded panel, whatever the filter hides.
bool RegisterDialog::ExportCsv(const QString& path) {
    return Write(path, PanelsCsv(panels_).toUtf8());
}

// Takes every loaded panel as well, and asks the index for each one's history while the page is
// being made.
bool RegisterDialog::ExportHtml(const QString& path) {
    QHash<QString, QList<HistoryEntry>> histories;
    for (const PanelSummary& p : panels_)
        histories.insert(p.key, HistoryOf(index_.History(p.key)));
    return Write(path, RegisterPage(panels_, histories, QDateTime::currentDateTimeUtc()).toUtf8());
}

void RegisterDialog::AskExport(bool html) {
    const QString path =
        QFileDialog::getSaveFileName(this, html ? Texts::RegisterExportHtml() : Texts::RegisterExportCsv(),
                                     html ? QStringLiteral("panels.html") : QStringLiteral("panels.csv"),
                                     html ? QStringLiteral("HTML (*.html)") : QStringLiteral("CSV (*.csv)"));
    // An empty path means the user cancelled.
    if (!path.isEmpty())
        html ? ExportHtml(path) : ExportCsv(path);
}

void RegisterDialog::SetPanelRead(bool read) {
    panelRead_ = read;
    UpdateButtons();
}

void RegisterDialog::ChoosePanel() {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    const QString key = rows.isEmpty() ? QString() : rows.constFirst().data(KeyRole).toString();
    // A selection change that stays on the same panel must not refill the list, or the user's
    // chosen record would be lost.
    if (key == chosenKey_)
        return;
    chosenKey_ = key;
    // Replaced before the list is refilled, because the items' data are positions in this history.
    chosenHistory_ = key.isEmpty() ? QList<IndexedRecord>() : index_.History(key);
    const QList<HistoryEntry> entries = HistoryOf(chosenHistory_);
    // clear() and the first addItem() change the current index; unblocked, each would run
    // UpdateButtons on a half-filled list. The one call at the end replaces them.
    const QSignalBlocker quiet(records_);
    records_->clear();
    // Newest first: a restore usually goes back to the state just before the last change.
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        records_->addItem(Texts::RegisterRecordItem(entries[i].when, entries[i].what), int(i));
    UpdateButtons();
}

// Empty when no record is chosen or CopyOfRecord makes no copy of it; `name` is then left
// untouched.
std::optional<BackupCopy> RegisterDialog::ChosenCopy(QString* name) const {
    if (records_->currentIndex() < 0)
        return std::nullopt;
    const int at = records_->currentData().toInt();
    const ContentStore contents(index_.layout().contents);
    std::optional<BackupCopy> copy =
        CopyOfRecord(chosenHistory_, at, [&](const QByteArray& sha) { return contents.Has(sha); });
    // The time is taken from a history of this one record; value(0) gives an empty entry instead
    // of reading past the end if none comes back.
    if (copy && name)
        *name = Texts::RegisterCopyName(copy->profile.identifier(),
                                        HistoryOf(chosenHistory_.mid(at, 1)).value(0).when);
    return copy;
}

void RegisterDialog::UpdateButtons() {
    // The index is tested first because without a current item the data would convert to 0 and
    // point at the oldest record. State() is only compared with null, as value() returns a
    // temporary.
    const bool stateHeld = records_->currentIndex() >= 0 &&
                           chosenHistory_.value(records_->currentData().toInt()).record.State() != nullptr;
    // Names the first condition not met; an empty text means all are met and is what enables the
    // controls. A record with a state but no panel read yet still keeps them disabled.
    const QString why = records_->currentIndex() < 0 ? Texts::RegisterNoRecord()
                        : !stateHeld                 ? Texts::RegisterRecordWithoutState()
                        : !panelRead_                ? Texts::RegisterNoPanelRead()
                                                     : QString();
    reason_->setText(why);
    for (QPushButton* b : {compare_, restore_}) {
        b->setEnabled(why.isEmpty());
        b->setToolTip(why);
    }
    withFiles_->setEnabled(why.isEmpty());
}
