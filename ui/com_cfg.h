// The communication settings dialog: the port name to open, chosen from the probed ports or typed. The list
// shows each adapter by what it is and follows the cable while the dialog is open.
#pragma once

#include "port/serial_ports.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class PortChoice;
class PortWatcher;

class TComCFGForm : public QDialog {
    Q_OBJECT
public:
    explicit TComCFGForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    // Its text is the user's edit of the chosen port's name while the dialog is open. Its list holds the
    // ports the last probe found and the adapters plugged in since, each shown by its label and standing for
    // its name (the item's Qt::UserRole), which is what picking it puts into the text.
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "Сохранить": OK
    QPushButton* Button2 = nullptr; // "Выйти": Cancel
    // Under the name: a name that no device has, or an adapter that is not plugged in, said as it is typed.
    QLabel* Label2 = nullptr;

    // The probe's finds become the list, in order; the text stays as it is.
    void ListPorts(const QStringList& found);

    // Shows the dialog modally on the chosen port's name. However it closes (Сохранить, Выйти, the close
    // box), the text left there becomes the chosen name: after Выйти the settings command loads the stored
    // one over it, and when none is stored the edit stays in use, unstored. Returns the dialog's result.
    int ChoosePort(PortChoice& port);

protected:
    // Adapters are watched only while the dialog is shown.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void AddPort(const SerialPortEntry& port);
    void RemovePort(const SerialPortEntry& port);
    // Changes the list without changing the text: a list that gains its first item or loses its current
    // one would put an item's label there.
    void KeepText(const std::function<void()>& change);
    void FitPopup();
    void CheckName(const QString& name);

    QList<SerialPortEntry> listed_; // the adapters there when the list was made
    PortWatcher* watcher_ = nullptr;
};
