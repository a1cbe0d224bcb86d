// Файл → "Реестр пультов…": the table of `ostrand-cli panels` (sorted by clicking a heading, rows filtered
// by typing), a panel's history on a double-click, and the table saved as CSV or as the department's page.
#pragma once

#include "register/register_index.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

class RegisterDialog final : public QDialog {
    Q_OBJECT
public:
    // Reads the register of the data folder; a register that cannot be read shows its reason instead.
    explicit RegisterDialog(const QString& dataFolder, QWidget* parent = nullptr);

    QTableView* table() const { return table_; }
    QLineEdit* filter() const { return filter_; }
    QPlainTextEdit* history() const { return history_; }
    QLabel* status() const { return status_; }
    // The panels in the table's rows as shown (sorted and filtered).
    QStringList ShownKeys() const;

    // The exports, to a file already chosen; false with the reason in the status line.
    bool ExportCsv(const QString& path);
    bool ExportHtml(const QString& path);
    // The history of the panel in the shown row.
    void ShowHistory(int row);

private:
    void Load();
    void AskExport(bool html);
    bool Write(const QString& path, const QByteArray& bytes);

    RegisterIndex index_;
    QList<PanelSummary> panels_;
    QStandardItemModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QTableView* table_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QPlainTextEdit* history_ = nullptr;
    QLabel* status_ = nullptr;
};
