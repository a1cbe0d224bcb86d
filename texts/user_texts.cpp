// The wording of every user-visible text.
#include "texts/user_texts.h"

namespace Texts {

QString RestartNeeded() {
    return QStringLiteral("Необходим перезапуск программы!");
}
QString OpeningPort() {
    // The "a" of "портa" is a Latin letter, as the engineers' logs have always shown it.
    return QStringLiteral("Открытие портa связи:");
}
QString PortCannotOpen() {
    return QStringLiteral("Порт связи не может быть открыт.");
}
QString PortOpened(const QString& name) {
    return QStringLiteral("Порт связи открыт. (") + name + QLatin1Char(')');
}
QString ClosingPort() {
    return QStringLiteral("Закрытие порта связи");
}
QString PortClosed() {
    return QStringLiteral("Порт связи закрыт");
}
QString LinkEstablished() {
    return QStringLiteral("Установлена связь с модемом.");
}
QString SearchingPorts() {
    return QStringLiteral("Поиск доступных портов:");
}
QString PortFound(const QString& name) {
    return QStringLiteral("  найден порт: ") + name + QLatin1Char(';');
}
QString SearchDone() {
    return QStringLiteral("Поиск портов завершен.");
}

QString Done() {
    return QStringLiteral("Операция успешно завершена.");
}
QString QueueCleared() {
    return QStringLiteral("Очередь команд очищена!");
}
QString VerifyFailed() {
    return QStringLiteral("Ошибка верификации записанных данных!");
}
QString ModemSilent() {
    return QStringLiteral("Модем не подключен!");
}
QString NoAnswer() {
    return QStringLiteral("Модем не отвечает на команды!");
}
QString StoreMismatch() {
    return QStringLiteral("Число файлов в пульте не сходится с ожидаемым, операция прервана!");
}
QString BadCommandLength(int length) {
    return QStringLiteral("Неверная длина команды %1, команда не поставлена в очередь!").arg(length);
}

QString RefreshStarted() {
    return QStringLiteral("Запрос текущего состояния...");
}
QString FlashStarted() {
    return QStringLiteral("Идет прошивка основной программы...");
}
QString UploadStarted() {
    return QStringLiteral("Добавление файла...");
}
QString EraseStarted() {
    return QStringLiteral("Удаление файлов...");
}

QString UploadTooLarge() {
    return QStringLiteral("Файл слишком большой");
}
QString UploadNameTooLong() {
    return QStringLiteral("Имя файла слишком длинное");
}
QString UploadOrganisationDamaged() {
    return QStringLiteral("Файл организации перекрестка повреждён");
}
QString FirmwareTooLarge() {
    return QStringLiteral("Файл слишком большой!");
}

QString FileSize(int bytes) {
    return QStringLiteral("%1 б.").arg(bytes);
}
QString FreeSpaceRow(int bytes) {
    return QStringLiteral("Свободно - %1 байт").arg(bytes);
}
QString FileTypeLumira() {
    return QStringLiteral("Годовой план таймера-2 \"ЛЮМИРА\"");
}
QString FileTypeYearPlan() {
    return QStringLiteral("Годовой план АСУДД");
}
QString FileTypeOrganisation() {
    return QStringLiteral("Организация перекрестка УПК-5");
}
QString FileTypeProgram() {
    return QStringLiteral("Программа");
}
QString FileTypeUnknown(int code) {
    return QStringLiteral("Неизвестный тип %1h").arg(QString::number(code, 16).toUpper());
}

QStringList DaylightSavingNames() {
    return {QStringLiteral("Нет"), QStringLiteral("Есть (стандартный)")};
}

QString CannotOpenFile(const QString& path, const QString& reason) {
    return QStringLiteral("Не удается открыть файл \"%1\". %2").arg(path, reason);
}
QString CannotReadFile(const QString& path, const QString& reason) {
    return QStringLiteral("Не удается прочитать файл \"%1\". %2").arg(path, reason);
}
QString IsDirectory() {
    return QStringLiteral("Это каталог.");
}
QString NotRegularFile() {
    return QStringLiteral("Это не обычный файл.");
}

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
    if (serial.isEmpty())
        return QStringLiteral("%1 — %2").arg(description, kernelName);
    return QStringLiteral("%1 (%2) — %3").arg(description, serial, kernelName);
}
QString UsbIds(const QString& vendorId, const QString& productId) {
    return QStringLiteral("USB %1:%2").arg(vendorId, productId);
}
QString AdapterNotConnected(const QString& adapter) {
    return QStringLiteral("Адаптер не подключен: %1").arg(adapter);
}
QString PortAppeared(const QString& label, const QString& name) {
    return label == name ? QStringLiteral("+ %1").arg(name) : QStringLiteral("+ %1  %2").arg(label, name);
}
QString PortDisappeared(const QString& label, const QString& name) {
    return label == name ? QStringLiteral("- %1").arg(name) : QStringLiteral("- %1  %2").arg(label, name);
}
QString WatchingPorts() {
    return QStringLiteral("Слежение за портами: подключайте и отключайте адаптеры (Ctrl+C - выход).");
}
QString CliPortsCommand() {
    return QStringLiteral(
        "  ports                       порты, которые удаётся открыть (COM1..COM16 и USB-адаптеры,\n"
        "                              или порты, заданные --port): что это за адаптер и имя,\n"
        "                              под которым его найти (/dev/serial/by-id/...)\n"
        "  ports --watch               строка на каждый подключённый (+) и отключённый (-) порт,\n"
        "                              сначала те, что уже есть; до Ctrl+C\n");
}
QString CliWatchOption() {
    return QStringLiteral("  --watch          для ports: следить за подключением и отключением портов\n");
}
QString WatchOnlyWithPorts() {
    return QStringLiteral("--watch бывает только у команды ports");
}
QString WatchTakesNoPort() {
    return QStringLiteral("ports --watch следит за всеми портами: --port не нужен");
}

} // namespace Texts
