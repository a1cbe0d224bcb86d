// Файл → "Реестр пультов…": the table of `ostrand-cli panels` (sorted by clicking a heading, rows filtered
// by typing), a panel's history on a double-click, the table saved as CSV or as the department's page, and
// the connected panel compared with one of the chosen panel's records or restored from it. The dialog only
// makes the record's copy; the window reads the panel, compares and restores as it does with its copies.
#pragma once

#include "register/register_index.h"
#include "service/backup_store.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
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
    // The chosen panel's records, newest first, and what acts on the one chosen.
    QComboBox* records() const { return records_; }
    QCheckBox* withFiles() const { return withFiles_; }
    QPushButton* compareButton() const { return compare_; }
    QPushButton* restoreButton() const { return restore_; }
    // Why the two buttons are disabled; empty while they are enabled.
    QLabel* reason() const { return reason_; }
    // The panels in the table's rows as shown (sorted and filtered).
    QStringList ShownKeys() const;

    // The exports, to a file already chosen; false with the reason in the status line.
    bool ExportCsv(const QString& path);
    bool ExportHtml(const QString& path);
    // The history of the panel in the shown row.
    void ShowHistory(int row);
    // Whether the window holds a complete reading of the connected panel: compared or restored, it is read
    // again, but without one there is no panel to speak of.
    void SetPanelRead(bool read);

signals:
    // The connected panel against the chosen record's copy; `name` names the copy in the log.
    void compareRequested(const BackupCopy& copy, const QString& name);
    void restoreRequested(const BackupCopy& copy, const QString& name, bool withFiles);

private:
    void Load();
    void ChoosePanel();
    void UpdateButtons();
    // The chosen record's copy and its name; nullopt when no record holding a state is chosen.
    std::optional<BackupCopy> ChosenCopy(QString* name) const;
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
    QComboBox* records_ = nullptr;
    QCheckBox* withFiles_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* restore_ = nullptr;
    QLabel* reason_ = nullptr;
    QString chosenKey_;
    QList<IndexedRecord> chosenHistory_; // oldest first
    bool panelRead_ = false;
};
