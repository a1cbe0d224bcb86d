// The communication settings dialog: the port name to open, chosen from the probed ports or typed.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TComCFGForm : public QDialog {
    Q_OBJECT
public:
    explicit TComCFGForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    // Its text is the one run-time copy of the port name; its list holds the ports the last probe found.
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "Сохранить": OK
    QPushButton* Button2 = nullptr; // "Выйти": Cancel
};
