// Each cell carries the value it sorts by (times as UTC text, counts as numbers) beside the text shown, so
// that sorting by a column sorts by what it means rather than by how it reads.
#include "ui/register_dialog.h"

#include "register/register_page.h"
#include "register/register_report.h"
#include "texts/user_texts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int KeyRole = Qt::UserRole + 1;
constexpr int SortRole = Qt::UserRole + 2;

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
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ShowHistory(i.row()); });
    history_ = new QPlainTextEdit(split);
    history_->setReadOnly(true);
    history_->setLineWrapMode(QPlainTextEdit::NoWrap);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* csv = buttons->addButton(Texts::RegisterExportCsv(), QDialogButtonBox::ActionRole);
    QPushButton* html = buttons->addButton(Texts::RegisterExportHtml(), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(Texts::RegisterCloseButton(), QDialogButtonBox::RejectRole);
    connect(csv, &QPushButton::clicked, this, [this] { AskExport(false); });
    connect(html, &QPushButton::clicked, this, [this] { AskExport(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(1100, 600);
    Load();
}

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
    table_->sortByColumn(1, Qt::DescendingOrder);
    table_->resizeColumnsToContents();
    const qsizetype skipped = index_.Skipped().size();
    status_->setText(panels_.isEmpty() ? Texts::PanelsNone()
                     : skipped         ? Texts::RegisterSkipped(int(skipped))
                                       : index_.layout().data);
}

QStringList RegisterDialog::ShownKeys() const {
    QStringList keys;
    for (int r = 0; r < proxy_->rowCount(); ++r)
        keys << proxy_->index(r, 0).data(KeyRole).toString();
    return keys;
}

void RegisterDialog::ShowHistory(int row) {
    const QString key = proxy_->index(row, 0).data(KeyRole).toString();
    for (const PanelSummary& p : panels_)
        if (p.key == key) {
            history_->setPlainText(HistoryText(p, HistoryOf(index_.History(key))));
            return;
        }
}

bool RegisterDialog::Write(const QString& path, const QByteArray& bytes) {
    QString error;
    const bool written = WriteReportFile(path, bytes, &error);
    status_->setText(written ? Texts::RegisterExported(path) : Texts::RegisterNotExported(path, error));
    return written;
}

bool RegisterDialog::ExportCsv(const QString& path) {
    return Write(path, PanelsCsv(panels_).toUtf8());
}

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
    if (!path.isEmpty())
        html ? ExportHtml(path) : ExportCsv(path);
}
