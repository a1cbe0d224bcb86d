// The constants panel: the identifier, the clock correction, the time zone, the daylight-saving mode and
// the two annual-plan choosers, as the user edits them before a save. The boxes mark a value the panel
// cannot take, or would most likely not want, as it is typed.
#pragma once

#include "device/constants.h"
#include "filestore/file_list.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TvzIntEdit;

class ConstantsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ConstantsPanel(QWidget* parent);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TvzIntEdit* vzIntEdit1 = nullptr;
    TvzIntEdit* vzIntEdit2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;

    // The values as the boxes show them now: what a save writes.
    ConstantsValues Values() const;
    // The panel's constants, the plans selected among the files listed.
    void Show(const ConstantsValues& values);
    // Empty boxes and choosers; the time zone stays, it is the PC's until a panel says otherwise.
    void Clear();
    // The standard-time offset of the PC's time zone, into the time-zone box.
    void ShowSystemTimeZone();
    // A new file list: the plan choosers offer only "нет" and select nothing until the constants come.
    void ResetPlans();
    // The plan choosers offer the first `answered` of `files` (an unreadable one keeps its place, unnamed).
    void ListPlanFiles(const QList<std::optional<FileInfo>>& files, int answered);

private:
    void vzIntEdit2Change(QObject* Sender);
    void vzIntEdit1Change(QObject* Sender);
};
