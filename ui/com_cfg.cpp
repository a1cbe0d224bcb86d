// The communication settings dialog: its layout, the labelled list, and the adapters it follows while open.
#include "ui/com_cfg.h"

#include "port/port_names.h"
#include "port/port_watcher.h"
#include "texts/window_texts.h"
#include "ui/port_choice.h"
#include "ui/window_font.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

// Wide enough for an adapter's stable name (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z-if00-port0).
constexpr int DialogWidth = 401;

bool Contains(const QList<SerialPortEntry>& ports, const SerialPortEntry& port) {
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// Whether the name stands for a device the system has now; nothing is opened. Pseudo-terminals and links
// are not listed as serial ports, so on Unix the device's path is what counts.
bool DeviceExists(const QString& name) {
#ifdef Q_OS_UNIX
    return QFileInfo::exists(DeviceForPortName(name));
#else
    return !QSerialPortInfo(DeviceForPortName(name)).isNull();
#endif
}

} // namespace

TComCFGForm::TComCFGForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Texts::SettingsCaption());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowFont());
    setFixedSize(DialogWidth, 114);
    move(464, 385);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 0, 0));
    setPalette(pal);

    Label1 = new QLabel(Texts::ChoosePort(), this);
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
    ComboBox1->setGeometry(8, 32, DialogWidth - 16, 21);
    // Typing completes to a name, never to a label: the text is what gets stored and opened.
    ComboBox1->completer()->setCompletionRole(Qt::UserRole);
    // Picking an item (mouse, keys, wheel, completion) puts its name into the text, not its label.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        const QString name = ComboBox1->itemData(index).toString();
        if (!name.isEmpty())
            ComboBox1->setEditText(name);
    });

    Label2 = new QLabel(this);
    QPalette warning = Label2->palette();
    warning.setColor(QPalette::WindowText, QColor(255, 220, 110));
    Label2->setPalette(warning);
    Label2->setGeometry(8, 54, DialogWidth - 16, 16);
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TComCFGForm::CheckName);

    const int buttonsLeft = (DialogWidth - 171) / 2; // two 75-pixel buttons 21 pixels apart, centred
    Button1 = new QPushButton(Texts::SaveButton(), this);
    Button1->setGeometry(buttonsLeft, 72, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Button2 = new QPushButton(Texts::LeaveButton(), this);
    Button2->setGeometry(buttonsLeft + 96, 72, 75, 25);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, ComboBox1);
}

void TComCFGForm::CheckName(const QString& name) {
    QString problem;
    if (!name.isEmpty()) {
        problem = MissingAdapterText(name);
        if (problem.isEmpty() && !DeviceExists(name))
            problem = Texts::NoSuchDevice(DeviceForPortName(name));
    }
    Label2->setText(problem);
}

void TComCFGForm::ListPorts(const QStringList& found) {
    listed_ = ListSerialPorts();
    KeepText([&] {
        ComboBox1->clear();
        for (const QString& name : found) {
            const std::optional<SerialPortEntry> port = FindPort(listed_, name);
            ComboBox1->addItem(port ? PortLabel(*port) : name, name);
        }
    });
}

int TComCFGForm::ChoosePort(PortChoice& port) {
    ComboBox1->setEditText(port.name());
    const int result = exec();
    port.setName(ComboBox1->currentText());
    return result;
}

void TComCFGForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (watcher_)
        return;
    watcher_ = new PortWatcher(PortWatcher::Source::Automatic, this);
    connect(watcher_, &PortWatcher::portAdded, this, &TComCFGForm::AddPort);
    connect(watcher_, &PortWatcher::portRemoved, this, &TComCFGForm::RemovePort);
    // What came or went between the list's making and now.
    for (const SerialPortEntry& port : listed_) {
        if (!Contains(watcher_->Ports(), port))
            RemovePort(port);
    }
    for (const SerialPortEntry& port : watcher_->Ports()) {
        if (!Contains(listed_, port))
            AddPort(port);
    }
}

void TComCFGForm::hideEvent(QHideEvent* event) {
    delete watcher_;
    watcher_ = nullptr;
    QDialog::hideEvent(event);
}

void TComCFGForm::AddPort(const SerialPortEntry& port) {
    const QString name = PortSettingName(port);
    if (ComboBox1->findData(name) >= 0 || ComboBox1->findData(port.device) >= 0)
        return;
    KeepText([&] { ComboBox1->addItem(PortLabel(port), name); });
}

void TComCFGForm::RemovePort(const SerialPortEntry& port) {
    KeepText([&] {
        for (const QString& name : {PortSettingName(port), port.device}) {
            const int index = ComboBox1->findData(name);
            if (index >= 0)
                ComboBox1->removeItem(index);
        }
    });
}

void TComCFGForm::KeepText(const std::function<void()>& change) {
    const QString text = ComboBox1->currentText();
    change();
    // Set only when it changed: setting it moves the cursor of someone typing.
    if (ComboBox1->currentText() != text)
        ComboBox1->setEditText(text);
    FitPopup();
}

void TComCFGForm::FitPopup() {
    // The list may be wider than the box: labels are longer than names.
    QAbstractItemView* view = ComboBox1->view();
    int widest = 0;
    for (int i = 0; i < ComboBox1->count(); ++i)
        widest = std::max(widest, view->fontMetrics().horizontalAdvance(ComboBox1->itemText(i)));
    view->setMinimumWidth(std::max(ComboBox1->width(), widest + 2 * view->frameWidth() + 16));
}
