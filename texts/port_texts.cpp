// The wording of the texts declared beside it.
#include "texts/port_texts.h"

namespace Texts {

// Builds the Russian sentences that tell a user why a serial port did not open and what to do
// about it, along with labels for adapters. The functions share no state: they return a fixed text
// or fill its numbered markers from the arguments, so they can be called in any order. The
// service-tool texts come in pairs, a reason and its remedy, such as PortBusyBy with
// RemedyPortBusyBy, and the two must go on describing the same case.
QString PortAlreadyOpen() {
    return QStringLiteral("Заданный порт уже открыт!");
}
QString PortCannotBeOpened() {
    return QStringLiteral("Невозможно открыть порт!");
}
QString NotComPort() {
    return QStringLiteral("Задан не COM-порт");
}
QString BadPortSettings() {
    return QStringLiteral("Неверно заданы параметры порта!");
}

// Ports and adapters.
QString AdapterLabel(const QString& description, const QString& serial, const QString& kernelName) {
    // An adapter without a serial number gets the short form, which avoids a bare "()" in the
    // label. The texts go in through one arg call, so a "%2" inside a description stays as it is.
    if (serial.isEmpty())
        return QStringLiteral("%1 — %2").arg(description, kernelName);
    return QStringLiteral("%1 (%2) — %3").arg(description, serial, kernelName);
}
// The ids are printed as given, so the caller supplies them as text with their leading zeros.
QString UsbIds(const QString& vendorId, const QString& productId) {
    return QStringLiteral("USB %1:%2").arg(vendorId, productId);
}
QString AdapterNotConnected(const QString& adapter) {
    return QStringLiteral("Адаптер не подключен: %1").arg(adapter);
}

// Service tools.
QString PortNotFound(const QString& device) {
    return QStringLiteral("Порт %1 не найден: такого устройства нет.").arg(device);
}
QString PortNoPermission(const QString& device) {
    return QStringLiteral("Нет прав на открытие порта %1.").arg(device);
}
QString PortBusy(const QString& device) {
    return QStringLiteral("Порт %1 занят другой программой.").arg(device);
}
// An empty program name means that only the PID is known: PID 812 then gives "его держит процесс
// (PID 812)".
QString PortBusyBy(const QString& device, const QString& program, qint64 pid) {
    return QStringLiteral("Порт %1 занят: его держит %2 (PID %3).")
        .arg(device, program.isEmpty() ? QStringLiteral("процесс") : program, QString::number(pid));
}
QString PortNotSerial(const QString& device) {
    return QStringLiteral("%1 - не последовательный порт.").arg(device);
}
QString PortRefused(const QString& device) {
    return QStringLiteral("Порт %1 не открылся.").arg(device);
}
QString RemedyPortNotFound() {
    return QStringLiteral("Проверьте имя порта и подключение адаптера (ls /dev/ttyUSB* /dev/ttyACM*).");
}
// The "-a" matters: without it usermod -G would replace the user's other supplementary groups.
// Group membership is read at login, hence the second step.
QString RemedyPortPermission() {
    return QStringLiteral("Добавьте пользователя в группу dialout: sudo usermod -aG dialout $USER, затем "
                          "войдите в систему заново.");
}
QString RemedyPortBusy() {
    return QStringLiteral("Закройте программу, которая работает с портом (конфигуратор, терминал, "
                          "ModemManager), и повторите.");
}
QString RemedyPortBusyBy(const QString& program, qint64 pid) {
    return QStringLiteral("Закройте %1 (PID %2) и повторите.")
        .arg(program.isEmpty() ? QStringLiteral("этот процесс") : program, QString::number(pid));
}
QString RemedyPortNotSerial() {
    return QStringLiteral("Укажите устройство последовательного порта, например /dev/ttyUSB0.");
}
QString RemedyPortRefused() {
    return QStringLiteral("Переподключите адаптер и повторите.");
}

} // namespace Texts
