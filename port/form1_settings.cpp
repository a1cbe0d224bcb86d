// The stored port name, the probe of the serial ports and the settings command of the main window.
#include "port/comm32.h"
#include "ui/com_cfg.h"
#include "ui/ostrand.h"

#include <QComboBox>
#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

const QString ComPortValue = QStringLiteral("ComPort");

std::unique_ptr<QSettings> OpenSettingsKey() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Velmora"), QStringLiteral("Ostrand"));
}

} // namespace

void TForm1::LoadSettings() {
    AddLog(QStringLiteral("Загрузка конфигурации..."));
    const auto settings = OpenSettingsKey();
    // A store that cannot be read counts as one without the value.
    if (settings->status() == QSettings::NoError && settings->contains(ComPortValue)) {
        const QVariant value = settings->value(ComPortValue);
        if (value.typeId() != QMetaType::QString)
            throw std::runtime_error(
                QStringLiteral("Неверный тип данных параметра \"%1\" в файле настроек %2: ожидается строка.")
                    .arg(ComPortValue, settings->fileName())
                    .toStdString());
        SettingsDialog().ComboBox1->setEditText(value.toString());
        AddLog(QStringLiteral("  настройки порта;"));
    }
    AddLog(QStringLiteral("Загрузка конфигурации завершена."));
}

void TForm1::SaveSettings() {
    AddLog(QStringLiteral("Сохранение конфигурации..."));
    const QString name = SettingsDialog().ComboBox1->currentText();
    const auto settings = OpenSettingsKey();
    const bool hadValue = settings->contains(ComPortValue);
    const QVariant previous = settings->value(ComPortValue);
    settings->setValue(ComPortValue, name.isNull() ? QStringLiteral("") : name);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        // QSettings keeps an unwritten change in its cache and would hand it to the next load as if stored.
        if (hadValue)
            settings->setValue(ComPortValue, previous);
        else
            settings->remove(ComPortValue);
        throw std::runtime_error(QStringLiteral("Не удалось записать настройки в файл %1.")
                                     .arg(settings->fileName())
                                     .toStdString());
    }
    AddLog(QStringLiteral("  настройки порта;"));
    AddLog(QStringLiteral("Сохранение конфигурации завершено."));
}

void TForm1::ScanPorts() {
    QComboBox* list = SettingsDialog().ComboBox1;
    // Adding the first item would make it the text; the probe must leave the text as it was.
    const QString text = list->currentText();
    list->clear();
    AddLog(QStringLiteral("Поиск доступных портов:"));

    QStringList names;
    for (int n = 1; n <= 16; ++n)
        names << QStringLiteral("COM%1").arg(n);
#ifdef Q_OS_LINUX
    // USB adapters are not COMn on Linux; they are offered by their device path after the COM ports.
    QStringList usb;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.portName().startsWith(QStringLiteral("ttyUSB")) ||
            info.portName().startsWith(QStringLiteral("ttyACM")))
            usb << info.systemLocation();
    }
    std::sort(usb.begin(), usb.end());
    names << usb;
#endif

    TComm32* port = link.Comm321();
    for (const QString& name : names) {
        try {
            port->Close();
            port->CommPort = name;
            port->Open();
            list->addItem(name);
            AddLog(QStringLiteral("  найден порт: %1;").arg(name));
        } catch (const std::exception&) {
            // A port that does not open is simply not offered.
        }
    }
    port->Close();
    list->setEditText(text);
    AddLog(QStringLiteral("Поиск портов завершен."));
}

void TForm1::N5Click() {
    ScanPorts();
    if (SettingsDialog().exec() == QDialog::Accepted)
        SaveSettings();
    FormShow();
}
