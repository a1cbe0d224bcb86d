// Layout of the communication settings dialog; the settings command drives it.
#include "ui/com_cfg.h"

#include "ui/ostrand.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TComCFGForm::TComCFGForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Настройка связи"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(TForm1::WindowFont());
    setFixedSize(201, 114);
    move(464, 385);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 0, 0));
    setPalette(pal);

    Label1 = new QLabel(QStringLiteral("Выберите COM-порт:"), this);
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);
    Label1->adjustSize();
    Label1->move(8, 8);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    QFont bold = ComboBox1->font();
    bold.setBold(true);
    ComboBox1->setFont(bold);
    ComboBox1->setGeometry(8, 32, 185, 21);

    Button1 = new QPushButton(QStringLiteral("Сохранить"), this);
    Button1->setGeometry(16, 72, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Button2 = new QPushButton(QStringLiteral("Выйти"), this);
    Button2->setGeometry(112, 72, 75, 25);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, ComboBox1);
}
