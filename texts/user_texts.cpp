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

QString JobWaits() {
    return QStringLiteral("Ожидание завершения предыдущей операции...");
}
QString WaitingCancelled(int count) {
    return QStringLiteral("Ожидавшие операции отменены (%1)!").arg(count);
}
QString Interrupted() {
    return QStringLiteral("Порт связи закрыт во время операции, операция прервана!");
}
QString StoreFull(int count, int adding) {
    return QStringLiteral("В пульте %1 файлов, %2 больше не поместится (не более 255): ничего не записано!")
        .arg(count)
        .arg(adding);
}
QString NoRoom(const QString& path, int need, int free) {
    return QStringLiteral("Файл \"%1\" не помещается в память пульта (нужно %2 байт, свободно %3): "
                          "ничего не записано!")
        .arg(path)
        .arg(need)
        .arg(free);
}
QString FileRefused(const QString& path, const QString& reason) {
    // The reason is a status-bar message, which starts with a capital.
    QString tail = reason;
    if (!tail.isEmpty())
        tail[0] = tail[0].toLower();
    return QStringLiteral("Файл \"%1\" не добавлен: %2!").arg(path, tail);
}
QString FirmwareRefused() {
    return QStringLiteral("Прошивка не записана: файл больше 65535 байт!");
}
QString FileNotTaken(const QString& path) {
    return QStringLiteral("Пульт не принял файл \"%1\": данные не записаны, операция прервана!").arg(path);
}
QString NoSuchFile(int number) {
    return QStringLiteral("Файла №%1 в пульте нет: удаление отменено!").arg(number);
}
QString FileChanged(int number, const QString& nowThere) {
    return QStringLiteral("Файл №%1 в пульте уже другой (%2): удаление отменено!").arg(number).arg(nowThere);
}
QString FileUnknown(int number) {
    return QStringLiteral("Сведения о файле №%1 не прочитаны: удаление отменено!").arg(number);
}
QString CountUnknown() {
    return QStringLiteral("Число файлов в пульте не прочитано, операция прервана!");
}
QString FreeSpaceUnknown() {
    return QStringLiteral("Свободное место в пульте не прочитано: ничего не записано!");
}
QString BackupReading() {
    return QStringLiteral("Чтение пульта для резервной копии...");
}
QString BackupFailed(const QString& why) {
    return QStringLiteral("Резервная копия пульта не записана (%1): пульт не изменён!").arg(why);
}
QString PlanMoved(int plan, const std::optional<QString>& was, std::optional<int> nowIndex,
                  const std::optional<QString>& now) {
    const QString before = was ? QStringLiteral("«%1»").arg(*was) : QStringLiteral("ни на один файл");
    if (now)
        return QStringLiteral("Годовой план %1 теперь указывает на файл №%2 «%3» (прежде %4)!")
            .arg(plan)
            .arg(*nowIndex + 1)
            .arg(*now, before);
    return QStringLiteral("Годовой план %1 теперь не указывает ни на один файл (прежде %2)!")
        .arg(plan)
        .arg(before);
}
QString PlanRepointed(int plan, const std::optional<QString>& name, int index) {
    if (!name)
        return QStringLiteral("Годовой план %1 снова не указывает ни на один файл.").arg(plan);
    return QStringLiteral("Годовой план %1 снова указывает на «%2» (файл №%3).")
        .arg(plan)
        .arg(*name)
        .arg(index + 1);
}
QString VerifyStarted() {
    return QStringLiteral("Идет проверка основной программы...");
}
QString ImageDiffers(int offset) {
    return QStringLiteral("Прошивка в пульте отличается, первое расхождение по адресу %1!").arg(offset);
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

QString ProfileMissingConstants() {
    return QStringLiteral("Константы пульта не прочитаны: профиль не составлен.");
}
QString ProfileMissingFreeSpace() {
    return QStringLiteral("Свободное место пульта не прочитано: профиль не составлен.");
}
QString ProfileMissingFile(int number) {
    return QStringLiteral("Файл %1 пульта не прочитан: профиль не составлен.").arg(number);
}
QString ProfileNotAProfile() {
    return QStringLiteral("Это не профиль пульта.");
}
QString ProfileVersionUnsupported(int found, int known) {
    return QStringLiteral("Профиль пульта версии %1 не читается: программа знает версию %2.")
        .arg(found)
        .arg(known);
}
QString ProfileDamaged(const QString& detail) {
    return QStringLiteral("Профиль пульта повреждён: %1.").arg(detail);
}
QString ProfileNotJson(qint64 offset) {
    return QStringLiteral("ошибка JSON в позиции %1").arg(offset);
}
QString ProfileFieldBad(const QString& field) {
    return QStringLiteral("поле «%1» отсутствует или неверно").arg(field);
}
QString ProfilePlanNameWrong(const QString& field) {
    return QStringLiteral("поле «%1» не совпадает со списком файлов").arg(field);
}

QString DiffNone() {
    return QStringLiteral("Пульт совпадает с профилем.");
}
QString DiffHeading() {
    return QStringLiteral("Отличия пульта от профиля:");
}
QString DiffIdentifier(const QString& panel, const QString& profile) {
    return QStringLiteral("  идентификатор модема: в пульте «%1», в профиле «%2»;").arg(panel, profile);
}
QString DiffCorrection(int panel, int profile) {
    return QStringLiteral("  коррекция точности хода: в пульте %1 ppm, в профиле %2 ppm;")
        .arg(panel)
        .arg(profile);
}
QString DiffTimeZoneOffset(int panel, int profile) {
    return QStringLiteral("  смещение часового пояса: в пульте %1 минут, в профиле %2 минут;")
        .arg(panel)
        .arg(profile);
}
QString DiffDaylightSaving(const QString& panel, const QString& profile) {
    return QStringLiteral("  переход на летнее время: в пульте «%1», в профиле «%2»;").arg(panel, profile);
}
QString DiffPlan(int which, const QString& panel, const QString& profile) {
    return QStringLiteral("  годовой план %1: в пульте %2, в профиле %3;").arg(which).arg(panel, profile);
}
QString DiffPlanNone() {
    return QStringLiteral("нет");
}
QString DiffPlanFile(int number, const QString& name) {
    return QStringLiteral("файл %1 «%2»").arg(number).arg(name);
}
QString DiffPlanNotStored(int number) {
    return QStringLiteral("файл %1 (такого файла нет)").arg(number);
}
QString DiffFileMissing(const QString& name, int number) {
    return QStringLiteral("  файла «%1» (в профиле № %2) нет в пульте;").arg(name, QString::number(number));
}
QString DiffFileExtra(const QString& name, int number) {
    return QStringLiteral("  файла «%1» (в пульте № %2) нет в профиле;").arg(name, QString::number(number));
}
QString DiffFileChanged(const QString& name, const QString& panel, const QString& profile) {
    return QStringLiteral("  файл «%1»: в пульте %2, в профиле %3;").arg(name, panel, profile);
}
QString DiffFileShape(const QString& typeName, const QString& sizeText) {
    return QStringLiteral("%1, %2").arg(typeName, sizeText);
}

QString BackupNotWritten(const QString& path, const QString& reason) {
    return QStringLiteral("Резервная копия пульта не записана (%1): %2").arg(path, reason);
}
QString BackupFolderNotMade() {
    return QStringLiteral("папку не удаётся создать.");
}

} // namespace Texts
