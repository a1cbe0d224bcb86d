// The communication settings dialog: the port name to open, chosen from the probed ports or typed. The list
// shows each adapter by what it is and follows the cable while the dialog is open.
#pragma once

#include "port/serial_ports.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class PortWatcher;

class TComCFGForm : public QDialog {
    Q_OBJECT
public:
    explicit TComCFGForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    // Its text is the one run-time copy of the port name. Its list holds the ports the last probe found and
    // the adapters plugged in since, each shown by its label and standing for its name (the item's
    // Qt::UserRole), which is what picking it puts into the text.
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "Сохранить": OK
    QPushButton* Button2 = nullptr; // "Выйти": Cancel
    // Under the name: a name that no device has, or an adapter that is not plugged in, said as it is typed.
    QLabel* Label2 = nullptr;

    // The probe's finds become the list, in order; the text stays as it is.
    void ListPorts(const QStringList& found);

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
