// The wording of every user-visible text.
#include "texts/user_texts.h"

#include <QHash>

#include <cerrno>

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
// The name is joined with + and not through a marker, so it appears exactly as passed, whatever
// characters it holds: "COM3" gives «Порт связи открыт. (COM3)».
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
// Heads a short list in the log: PortFound adds a line per port, indented by two spaces and closed
// by a semicolon, and SearchDone ends it. Indent and semicolon carry the layout, so change the
// three texts together.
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
// The number stands in brackets after the sentence, where it needs no agreement with a Russian
// noun; 1, 2 and 5 all read correctly.
QString WaitingCancelled(int count) {
    return QStringLiteral("Ожидавшие операции отменены (%1)!").arg(count);
}
QString Interrupted() {
    return QStringLiteral("Порт связи закрыт во время операции, операция прервана!");
}
// Both numbers are the caller's: 250 stored and 10 to add give «В пульте 250 файлов, 10 больше не
// поместится». The limit of 255 is spelled in the text itself, so it does not follow a limit
// changed elsewhere.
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
// Builds one sentence from two texts: «Файл слишком большой» for a.yp1 becomes «Файл "a.yp1" не
// добавлен: файл слишком большой!». The reason must come without an end mark, because the
// exclamation mark is added here.
QString FileRefused(const QString& path, const QString& reason) {
    // The reason is a status-bar message, which starts with a capital.
    QString tail = reason;
    // An empty string has no first character to lower, so an empty reason skips this step.
    if (!tail.isEmpty())
        tail[0] = tail[0].toLower();
    // Path and reason go in through a single call, so a percent sign with a digit inside the path
    // is not taken for the second marker.
    return QStringLiteral("Файл \"%1\" не добавлен: %2!").arg(path, tail);
}
// The limit is part of the wording and not an argument: whoever changes the limit in the check has
// to change this sentence too.
QString FirmwareRefused() {
    return QStringLiteral("Прошивка не записана: файл больше 65535 байт!");
}
QString FileNotTaken(const QString& path) {
    return QStringLiteral("Пульт не принял файл \"%1\": данные не записаны, операция прервана!").arg(path);
}
// First of three refusals to delete, which differ in what is known: here the number has no file,
// in FileChanged another file stands under it, and in FileUnknown its details were not read. Each
// ends by saying that the deletion was cancelled.
QString NoSuchFile(int number) {
    return QStringLiteral("Файла №%1 в пульте нет: удаление отменено!").arg(number);
}
// nowThere describes the file that holds the number now, so that the user sees what would have
// been deleted instead of the intended one.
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
// The reason goes in brackets in the middle of the sentence, and the ending tells the user that
// the panel was left as it was. BackupNotWritten supplies a reason of the right shape: the path, a
// colon and the cause.
QString BackupFailed(const QString& why) {
    return QStringLiteral("Резервная копия пульта не записана (%1): пульт не изменён!").arg(why);
}
// Tells where an annual plan points after the files have shifted. With plan 1, was "a.yp1",
// nowIndex 2 and now "b.yp1" it says «Годовой план 1 теперь указывает на файл №3 «b.yp1» (прежде
// «a.yp1»)!». The name in now chooses the sentence, so whenever now is set nowIndex must be set as
// well.
QString PlanMoved(int plan, const std::optional<QString>& was, std::optional<int> nowIndex,
                  const std::optional<QString>& now) {
    // Without a former name the bracket reads «прежде ни на один файл», which fits the grammar of
    // both sentences below. A present name gets its quotes here, since the sentences put none
    // round this marker.
    const QString before = was ? QStringLiteral("«%1»").arg(*was) : QStringLiteral("ни на один файл");
    // The numbers are filled in first and the two names last, in one call. Digits cannot bring in
    // a new marker, while a file name containing "%4" would be filled by a later call. The index
    // counts from zero and the user's table from one, hence the + 1.
    if (now)
        return QStringLiteral("Годовой план %1 теперь указывает на файл №%2 «%3» (прежде %4)!")
            .arg(plan)
            .arg(*nowIndex + 1)
            .arg(*now, before);
    return QStringLiteral("Годовой план %1 теперь не указывает ни на один файл (прежде %2)!")
        .arg(plan)
        .arg(before);
}
// Three outcomes are told apart: no name means that the plan points at no file, a name with a
// negative index means that its file is gone from the panel, and a name with an index from 0 up
// means that the plan was set back to that file.
QString PlanRepointed(int plan, const std::optional<QString>& name, int index) {
    if (!name)
        return QStringLiteral("Годовой план %1 теперь не указывает ни на один файл.").arg(plan);
    // A negative index stands for "not found", so the name is still shown to tell the user which
    // file the plan has lost.
    if (index < 0)
        return QStringLiteral("Годовой план %1 больше не указывает ни на один файл: «%2» в пульте нет.")
            .arg(plan)
            .arg(*name);
    // The index becomes the number the user sees: index 0 is shown as №1.
    return QStringLiteral("Годовой план %1 снова указывает на «%2» (файл №%3).")
        .arg(plan)
        .arg(*name)
        .arg(index + 1);
}
QString VerifyStarted() {
    return QStringLiteral("Идет проверка основной программы...");
}
// The offset is printed in decimal, as in VerifyMismatchAdvice and WorkshopFirmwareWouldWrite, so
// the same place reads alike in all three.
QString ImageDiffers(int offset) {
    return QStringLiteral("Прошивка в пульте отличается, первое расхождение по адресу %1!").arg(offset);
}

// A clause in small letters without an end mark, because it is meant to be continued:
// OtherPanelAfterChanges adds a semicolon and more text after such a line. The order is found,
// then expected; both are strings, so swapping them would still compile.
QString OtherPanel(const QString& found, const QString& expected) {
    return QStringLiteral("к порту подключен другой пульт: «%1», а не «%2»").arg(found, expected);
}
// The identifier agrees here but the files do not. That alone cannot show whether another panel
// bears the same name or this one was altered, so the text offers both explanations.
// PanelConstantsDiffer does the same for the constants.
QString PanelFilesDiffer(const QString& identifier) {
    return QStringLiteral(
               "к порту подключен пульт «%1», но файлы в нем не те, что были прочитаны: это другой "
               "пульт или его изменили")
        .arg(identifier);
}
QString PanelConstantsDiffer(const QString& identifier) {
    return QStringLiteral("к порту подключен пульт «%1», но константы в нем не те, что были прочитаны: это "
                          "другой пульт или его изменили")
        .arg(identifier);
}
QString PanelNotConfirmed() {
    return QStringLiteral("Константы пульта не прочитаны: неизвестно, тот ли пульт подключен, ничего не "
                          "записано!");
}
QString ReadingAcrossGaps() {
    return QStringLiteral(
        "Пульт не прочитан: связь с модемом прерывалась во время чтения, повторите обновление!");
}
// Adds what had already happened to the expected panel before the other one was noticed. For
// changes it takes clauses such as those of UploadSoFar, FileMayBeRemoved or FirmwareMayBePartial,
// giving «...; пульт «A-17»: файл мог быть удален».
QString OtherPanelAfterChanges(const QString& line, const QString& expected, const QString& changes) {
    return QStringLiteral("%1; пульт «%2»: %3").arg(line, expected, changes);
}
QString FirmwareMayBePartial() {
    return QStringLiteral("прошивка могла быть записана не полностью: повторите прошивку");
}
// Sums up an upload that stopped midway. Files "a" and "b" written and "c" partial give «записаны
// файлы: a, b; файл «c» мог быть записан не полностью». An empty list still yields a statement,
// that no file was written in full, so the clause is never blank.
QString UploadSoFar(const QStringList& written, const std::optional<QString>& partial) {
    QString text = written.isEmpty()
                       ? QStringLiteral("ни один файл не записан полностью")
                       : QStringLiteral("записаны файлы: %1").arg(written.join(QStringLiteral(", ")));
    // The file under way is kept apart from the finished ones, because the user may have to delete
    // it and add it again.
    if (partial)
        text += QStringLiteral("; файл «%1» мог быть записан не полностью").arg(*partial);
    return text;
}
QString FileMayBeRemoved() {
    return QStringLiteral("файл мог быть удален");
}
QString FilesMayBeErased() {
    return QStringLiteral("файлы могли быть удалены");
}
QString ConstantsMayBeWritten() {
    return QStringLiteral("константы могли быть записаны");
}
// held is the port still busy with the current command, asked is the one the refused operation was
// meant for. Both are strings, so nothing but this order keeps them apart.
QString PortHeld(const QString& held, const QString& asked) {
    return QStringLiteral("Порт %1 занят до конца текущей команды: операция для порта %2 не выполнена!")
        .arg(held, asked);
}

QString PanelReadIncomplete() {
    return QStringLiteral(
        "пульт прочитан не полностью: не прочитаны все файлы, свободное место или константы");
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

// Begins with a capital and has no end mark. That is the shape FileRefused expects: it lowers the
// first letter and adds its own exclamation mark. The next two texts follow the same pattern,
// while FirmwareTooLarge carries its own mark.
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

// The short unit makes this fit as a part of other texts, for example as the size in
// DiffFileShape.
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
// The code is shown in hexadecimal: 171 gives «Неизвестный тип ABh». Only the digits are raised to
// capitals, before they go into the text, so the closing "h" stays small. UploadTypeUnknown quotes
// the result for code 0 word for word.
QString FileTypeUnknown(int code) {
    return QStringLiteral("Неизвестный тип %1h").arg(QString::number(code, 16).toUpper());
}

// The position in the list is the value: 0 is «Нет» and 1 is «Есть», the same numbers the command
// line's help gives for the daylight key. Reordering the list would change the meaning of stored
// values on the screen.
QStringList DaylightSavingNames() {
    return {QStringLiteral("Нет"), QStringLiteral("Есть (стандартный)")};
}

// The reason follows a full stop, so it has to be a whole sentence with a capital and its own end
// mark, as SystemError returns: «Не удается открыть файл "a.mts". Файл не найден.»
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
QString FileLargerThan(qint64 bytes) {
    return QStringLiteral("Файл больше %1 байт.").arg(bytes);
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
    // Not every adapter reports a serial number; without one the brackets are left out altogether.
    // The results look like «USB Serial (A5) — ttyUSB0» and «USB Serial — ttyUSB0».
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
// A port without a description of its own has its name as label; the comparison then avoids
// printing the same word twice. Otherwise two spaces separate label from name. PortDisappeared
// mirrors this with a minus.
QString PortAppeared(const QString& label, const QString& name) {
    return label == name ? QStringLiteral("+ %1").arg(name) : QStringLiteral("+ %1  %2").arg(label, name);
}
QString PortDisappeared(const QString& label, const QString& name) {
    return label == name ? QStringLiteral("- %1").arg(name) : QStringLiteral("- %1  %2").arg(label, name);
}
QString WatchingPorts() {
    return QStringLiteral("Слежение за портами: подключайте и отключайте адаптеры (Ctrl+C - выход).");
}
// Help text is written ready to print: each block has its own line breaks and ends with one, so
// blocks can be put one after another. The descriptions start in the same column as those of the
// other command blocks, and the spaces must be kept for that.
QString CliPortsCommand() {
    return QStringLiteral(
        "  ports                       порты, которые удаётся открыть (COM1..COM16 и USB-адаптеры,\n"
        "                              или порты, заданные --port): что это за адаптер и имя,\n"
        "                              под которым его найти (/dev/serial/by-id/...)\n"
        "  ports --watch               строка на каждый подключённый (+) и отключённый (-) порт,\n"
        "                              сначала те, что уже есть; до Ctrl+C\n");
}
// A line for the list of options, which CliOptions opens with its heading. It is separate from
// CliPortsCommand because that text belongs to the list of commands above.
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
// The program's name may be unknown although its process number is found; then «процесс» takes its
// place: «Порт COM1 занят: его держит процесс (PID 812).» The number is turned into text so that
// all three values go in through one call.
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
// The Remedy texts answer the problem texts above one for one: PortNotFound says what is wrong,
// this one what to do about it. They are whole sentences, so they can follow the problem or stand
// on a line of their own.
QString RemedyPortNotFound() {
    return QStringLiteral("Проверьте имя порта и подключение адаптера (ls /dev/ttyUSB* /dev/ttyACM*).");
}
QString RemedyPortPermission() {
    return QStringLiteral("Добавьте пользователя в группу dialout: sudo usermod -aG dialout $USER, затем "
                          "войдите в систему заново.");
}
// Names the usual holders of a serial port, because here nobody knows which program has it. Where
// the process was found, RemedyPortBusyBy names it instead.
QString RemedyPortBusy() {
    return QStringLiteral("Закройте программу, которая работает с портом (конфигуратор, терминал, "
                          "ModemManager), и повторите.");
}
// Uses the same fallback as PortBusyBy for an empty name, but in the wording a request needs:
// «Закройте этот процесс (PID 812) и повторите.»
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
// The number is printed as given. PlanMoved and PlanRepointed add one to an index, this text does
// not, so the caller passes the number the user knows from the table.
QString ProfileMissingFile(int number) {
    return QStringLiteral("Файл %1 пульта не прочитан: профиль не составлен.").arg(number);
}
QString ProfileNotAProfile() {
    return QStringLiteral("Это не профиль пульта.");
}
// found comes from the file and known from the program. Showing both lets the user see whether the
// profile is newer or older than what the program reads.
QString ProfileVersionUnsupported(int found, int known) {
    return QStringLiteral("Профиль пульта версии %1 не читается: программа знает версию %2.")
        .arg(found)
        .arg(known);
}
// Wraps a clause that has neither capital nor full stop, such as those of ProfileNotJson,
// ProfileFieldBad and ProfilePlanNameWrong: «Профиль пульта повреждён: ошибка JSON в позиции 17.»
QString ProfileDamaged(const QString& detail) {
    return QStringLiteral("Профиль пульта повреждён: %1.").arg(detail);
}
QString ProfileNotJson(qint64 offset) {
    return QStringLiteral("ошибка JSON в позиции %1").arg(offset);
}
QString ProfileFieldBad(const QString& field) {
    return QStringLiteral("поле «%1» отсутствует или неверно").arg(field);
}
// Unlike ProfileFieldBad, this is for a field that contradicts another part of the same profile,
// namely its list of files.
QString ProfilePlanNameWrong(const QString& field) {
    return QStringLiteral("поле «%1» не совпадает со списком файлов").arg(field);
}

QString DiffNone() {
    return QStringLiteral("Пульт совпадает с профилем.");
}
// Opens the list that the Diff lines continue. Those lines begin with two spaces and end with a
// semicolon, and the panel's value comes before the profile's in those that show both. DiffNone is
// the whole answer when there is nothing to list.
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
// panel and profile are ready pieces from PlanNone, DiffPlanFile or DiffPlanNotStored, so this
// line adds no quotes: «годовой план 1: в пульте файл 3 «a.yp1», в профиле нет;». The plan's
// number goes in first and both pieces together after it, because the pieces may hold file names.
QString DiffPlan(int which, const QString& panel, const QString& profile) {
    return QStringLiteral("  годовой план %1: в пульте %2, в профиле %3;").arg(which).arg(panel, profile);
}
QString DiffPlanNone() {
    return QStringLiteral("нет");
}
// The number is filled in before the name: digits cannot contain a marker, whereas text from a
// file name could.
QString DiffPlanFile(int number, const QString& name) {
    return QStringLiteral("файл %1 «%2»").arg(number).arg(name);
}
// For a plan whose number has no file behind it. The number is still shown, since it is what the
// constants really hold, and PlanNone would wrongly say that no plan is set.
QString DiffPlanNotStored(int number) {
    return QStringLiteral("файл %1 (такого файла нет)").arg(number);
}
// The number is converted to text so that name and number enter in one call. With the name filled
// in first by itself, a "%2" inside it would take the number's place. DiffFileExtra and other
// lines that begin with a name do the same.
QString DiffFileMissing(const QString& name, int number) {
    return QStringLiteral("  файла «%1» (в профиле № %2) нет в пульте;").arg(name, QString::number(number));
}
QString DiffFileExtra(const QString& name, int number) {
    return QStringLiteral("  файла «%1» (в пульте № %2) нет в профиле;").arg(name, QString::number(number));
}
// Only the shape of the file is shown, once for the panel and once for the profile; DiffFileShape
// makes both pieces.
QString DiffFileChanged(const QString& name, const QString& panel, const QString& profile) {
    return QStringLiteral("  файл «%1»: в пульте %2, в профиле %3;").arg(name, panel, profile);
}
// Joins type and size into the piece that DiffFileChanged shows: «Программа» and «512 б.» give
// «Программа, 512 б.»
QString DiffFileShape(const QString& typeName, const QString& sizeText) {
    return QStringLiteral("%1, %2").arg(typeName, sizeText);
}

// Gives just the path and the cause, with no statement that a backup failed, because BackupFailed
// puts this text in the brackets of its own sentence.
QString BackupNotWritten(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(path, reason);
}
// Starts with a small letter because it is used as a cause after a path and a colon, as
// BackupNotWritten writes it.
QString BackupFolderNotMade() {
    return QStringLiteral("папку не удаётся создать.");
}

QString BackupWritten(const QString& path) {
    return QStringLiteral("Резервная копия пульта записана: %1").arg(path);
}
QString AutoBackupMenu() {
    return QStringLiteral("Резервная копия перед записью");
}
QString SaveCopyMenu() {
    return QStringLiteral("Сохранить копию пульта…");
}
QString CompareCopyMenu() {
    return QStringLiteral("Сравнить с копией…");
}
// The part in brackets is not only wording: Qt's file dialog reads the name pattern from it. A
// translation must leave "*.json" as it is.
QString CopyFileFilter() {
    return QStringLiteral("Копии пульта (*.json)");
}
QString SaveCopyTitle() {
    return QStringLiteral("Сохранить копию пульта");
}
QString CompareCopyTitle() {
    return QStringLiteral("Сравнить с копией");
}
QString CopyReading() {
    return QStringLiteral("Чтение пульта для копии...");
}
QString CopySaved(const QString& path) {
    return QStringLiteral("Копия пульта сохранена: %1").arg(path);
}
QString CopyNotSaved(const QString& why) {
    return QStringLiteral("Копия пульта не сохранена: %1").arg(why);
}
QString CompareNotDone(const QString& why) {
    return QStringLiteral("Пульт не сравнён с копией: %1").arg(why);
}
// path follows the word «копия» directly, so it may be a path or a phrase in the genitive such as
// RegisterCopyName returns.
QString CompareDialogTitle(const QString& path) {
    return QStringLiteral("Пульт и копия %1").arg(path);
}
QString RestoreButton() {
    return QStringLiteral("Восстановить константы");
}
QString CloseButton() {
    return QStringLiteral("Закрыть");
}
QString RestoreStarted(const QString& path) {
    return QStringLiteral("Восстановление констант из копии %1...").arg(path);
}
QString RestorePlanFileMissing(int plan, const QString& name) {
    return QStringLiteral("Константы не восстановлены: файла «%1» годового плана %2 нет в пульте.")
        .arg(name)
        .arg(plan);
}

QString ProfileFileBad(const QString& path, const QString& why) {
    return QStringLiteral("%1: %2").arg(path, why);
}
// why comes after a full stop and must be a whole sentence, unlike in ProfileFileBad, where it
// follows a colon.
QString ProfileNotWritten(const QString& path, const QString& why) {
    return QStringLiteral("Не удается записать файл \"%1\". %2").arg(path, why);
}

// The full account of the line's work in one sentence. percent is the share of the line's limit;
// without a value there was no exchange to measure, and the text says so in place of a speed.
QString LineSummary(qint64 sent, qint64 received, qint64 elapsedMs, std::optional<int> percent,
                    qint64 resends, qint64 checksumFailures, qint64 skipped, qint64 stalePolls,
                    qint64 storeChecks, qint64 barriers) {
    // Here the percent sign after the marker is plain text: arg() reacts to a percent sign only
    // when a number follows it, and a space follows this one.
    const QString speed =
        percent ? QStringLiteral("%1 % предела линии").arg(*percent) : QStringLiteral("обмена не было");
    // Each arg() call fills the lowest marker still left, so the ten calls must stay in the order
    // of the numbers. "%10" is read as marker ten, not as marker one with a zero. A new counter
    // needs the next number and its call in the matching place.
    return QStringLiteral("Линия: передано %1 байт, принято %2 байт за %3 мс, %4; повторов %5, ошибок "
                          "контрольной суммы %6, пропущено байт %7, устаревших опросов %8, проверок числа "
                          "файлов %9, барьеров %10.")
        .arg(sent)
        .arg(received)
        .arg(elapsedMs)
        .arg(speed)
        .arg(resends)
        .arg(checksumFailures)
        .arg(skipped)
        .arg(stalePolls)
        .arg(storeChecks)
        .arg(barriers);
}
// Short form for the status bar. A share of 45 with no troubles gives «Линия: скорость 45 % от
// возможной, без сбоев»; at full speed the number is dropped. The caller decides what counts as
// full, this function sets no threshold.
QString LineField(std::optional<int> percent, bool fullSpeed, qint64 resends, qint64 checksumFailures) {
    // Must come first: without a share there is neither a speed to name nor a value to read
    // further down.
    if (!percent)
        return QStringLiteral("Линия: обмена не было");
    // A share above 100 % only means the line was a simulated one; the user needs to know it was not slow.
    const QString speed = fullSpeed ? QStringLiteral("скорость полная")
                                    : QStringLiteral("скорость %1 % от возможной").arg(*percent);
    // One trouble of either kind is enough for the long form, which then shows both counters, even
    // if one of them is 0.
    if (resends == 0 && checksumFailures == 0)
        return QStringLiteral("Линия: %1, без сбоев").arg(speed);
    return QStringLiteral("Линия: %1; повторов %2, искаженных кадров %3")
        .arg(speed)
        .arg(resends)
        .arg(checksumFailures);
}

// The diff command gives exit code 1 a meaning of its own, a difference found, and so its line
// explains the codes itself; CliExitCodes describes 1 as a failed operation.
QString CliServiceCommands() {
    return QStringLiteral(
        "  backup [-o ФАЙЛ]            копия пульта (профиль JSON) в папку резервных копий или в ФАЙЛ\n"
        "  diff ПРОФИЛЬ                пульт и профиль поле за полем (код 0 - совпадают, 1 - отличаются)\n"
        "  restore ПРОФИЛЬ --yes       запись констант профиля; годовые планы - на файлы с теми же\n"
        "                              именами; с --with-files сначала недостающие файлы из реестра\n"
        "  verify ОБРАЗ                сравнение прошивки пульта с образом, без записи\n"
        "  run ПЛАН                    план мастерской на всех портах сразу: копия, прошивка, файлы,\n"
        "                              константы, проверка (формат плана: man ostrand-cli)\n");
}
// Lines for the same list of options that CliOptions starts, so this block has no heading. The
// options that work with just one command name it at the start of their description.
QString CliServiceOptions() {
    return QStringLiteral(
        "  --no-backup      без резервной копии перед прошивкой, стиранием и записью констант\n"
        "  --trace ФАЙЛ     обмен по линии в ФАЙЛ (при нескольких портах - ФАЙЛ.имя-порта)\n"
        "  -o, --output ФАЙЛ\n"
        "                   для backup: файл профиля\n"
        "  --dry-run        для run: прочитать пульты и показать, что изменится, ничего не записывая\n"
        "  --skip-done      для run: пропустить пульты, которые по реестру уже готовы по этому плану\n"
        "  --with-files     для restore: вернуть и файлы копии, которых нет в пульте, если их содержимое\n"
        "                   хранится в реестре (они загружаются под прежними именами, в прежнем порядке)\n");
}
// The errors in the arguments are small-letter clauses without an end mark, because CliSeeHelp
// appends the pointer to the help in brackets.
QString OptionNeedsValue(const QString& option) {
    return QStringLiteral("после %1 нужно имя файла").arg(option);
}
QString ServiceOperandMissing(const QString& command) {
    return QStringLiteral("%1: не задан файл").arg(command);
}
QString RestoreNeedsYes() {
    return QStringLiteral("restore перезаписывает константы пульта: подтвердите ключом --yes");
}
QString OutputOnlyWithBackup() {
    return QStringLiteral("-o бывает только у команды backup");
}
// One file cannot take the copies of several panels, so the text offers both ways out: a single
// port, or no -o, where the copies go to the backup folder.
QString OutputWithSeveralPorts() {
    return QStringLiteral("backup -o пишет один файл: укажите один --port (без -o копии всех пультов "
                          "попадут в папку резервных копий)");
}
QString DryRunOnlyWithRun() {
    return QStringLiteral("--dry-run бывает только у команды run");
}
QString PortsTakesNoServiceOption() {
    return QStringLiteral("ports не работает с пультами: --no-backup и --trace не нужны");
}
QString TraceNotWritten(const QString& path, const QString& why) {
    return QStringLiteral("файл трассы %1 не создаётся: %2").arg(path, why);
}
QString PortHeading(const QString& port) {
    return QStringLiteral("Порт %1").arg(port);
}
QString ProfileSaved(const QString& port, const QString& identifier, const QString& path) {
    return QStringLiteral("%1: копия пульта «%2» записана в %3").arg(port, identifier, path);
}
QString ConstantsRestored(const QString& port, const QString& path) {
    return QStringLiteral("%1: константы восстановлены из %2 и проверены").arg(port, path);
}
QString ImageMatches(const QString& port, const QString& imageLabel) {
    return QStringLiteral("%1: совпадает (%2)").arg(port, imageLabel);
}

QString PlanNotJson(const QString& path, qint64 offset) {
    return QStringLiteral("%1: не план мастерской (ошибка JSON в позиции %2)").arg(path).arg(offset);
}
QString PlanFieldBad(const QString& field) {
    return QStringLiteral("план: поле «%1» неверно").arg(field);
}
QString PlanKeyUnknown(const QString& key) {
    return QStringLiteral("план: неизвестное поле «%1»").arg(key);
}
// Compares two counts from the plan: 3 identifiers for 5 panels give «план: идентификаторов 3, а
// пультов 5». The noun comes before its number, so its form does not depend on the value.
QString PlanIdentifiersTooFew(int given, int units) {
    return QStringLiteral("план: идентификаторов %1, а пультов %2").arg(given).arg(units);
}
// The braces are plain text for the user to copy. QString::arg() looks only for percent signs with
// numbers, so {n} and {n:03} come through untouched.
QString PlanIdentifierPatternBad(const QString& pattern) {
    return QStringLiteral("план: в шаблоне идентификатора «%1» допустимы только {n} и {n:03}").arg(pattern);
}
QString WorkshopPlanFileMissing(int plan, const QString& name) {
    return QStringLiteral("годовой план %1: файла «%2» нет в пульте").arg(plan).arg(name);
}
// Covers a plan that names its file by number, where WorkshopPlanFileMissing covers one that names
// it by file name. The count of files is added to show which numbers would have been valid.
QString WorkshopPlanFileNumberMissing(int plan, int number, int files) {
    return QStringLiteral("годовой план %1: файла №%2 нет в пульте (файлов: %3)")
        .arg(plan)
        .arg(number)
        .arg(files);
}
QString WorkshopRunName() {
    return QStringLiteral("план мастерской");
}
QString WorkshopCheckDiffers() {
    return QStringLiteral("пульт после записи отличается от плана");
}
// why stands between a colon and a new sentence, so it has to bring its own end mark; otherwise it
// would run into «Повтор с начала.»
QString WorkshopRetry(const QString& port, const QString& why) {
    return QStringLiteral("%1: %2 Повтор с начала.").arg(port, why);
}
// Turns a step's internal key into the word the user sees. The keys are plain strings that have to
// match those the caller passes letter for letter.
QString WorkshopStepCaption(const QString& step) {
    // Built at the first call and kept for later ones. C++ makes the setup of a static local
    // variable safe even if several threads arrive at once, and afterwards the table is only read.
    static const QHash<QString, QString> captions{
        {QStringLiteral("read"), QStringLiteral("чтение")},
        {QStringLiteral("backup"), QStringLiteral("резервная копия")},
        {QStringLiteral("verify"), QStringLiteral("сравнение прошивки")},
        {QStringLiteral("firmware"), QStringLiteral("прошивка")},
        {QStringLiteral("files"), QStringLiteral("файлы")},
        {QStringLiteral("constants"), QStringLiteral("константы")},
        {QStringLiteral("check"), QStringLiteral("проверка")},
    };
    // The key serves as its own default: a step that is not in the table is shown under its key,
    // so a new step remains visible until it gets a caption.
    return captions.value(step, step);
}
// Returns the beginning of a line, and the trailing colon and space belong to it: «ttyUSB0 (A-17):
// », or «ttyUSB0: » while the identifier is not known.
QString WorkshopUnitHeading(const QString& port, const QString& identifier) {
    return identifier.isEmpty() ? port + QStringLiteral(": ")
                                : QStringLiteral("%1 (%2): ").arg(port, identifier);
}
QString WorkshopUnitDone() {
    return QStringLiteral("готово");
}
QString WorkshopUnitFailed() {
    return QStringLiteral("не выполнено");
}
// An empty reason falls back to WorkshopUnitFailed, so the line does not end in a bare colon.
QString WorkshopUnitFailedBecause(const QString& why) {
    return why.isEmpty() ? WorkshopUnitFailed() : QStringLiteral("не выполнено: %1").arg(why);
}
QString WorkshopDryRun() {
    return QStringLiteral("пробный прогон, ничего не записано");
}
// The colon form spares the text the Russian plural: «попыток: 1» and «попыток: 5» are both
// correct. Other texts with counts are built the same way.
QString WorkshopAttempts(int attempts) {
    return QStringLiteral("попыток: %1").arg(attempts);
}
QString WorkshopBackup(const QString& path) {
    return QStringLiteral("копия: %1").arg(path);
}
QString WorkshopFirmwareWritten() {
    return QStringLiteral("прошивка записана");
}
// Says that a comparison found the program already right, hence no write.
// WorkshopFirmwareNotWritten states merely that no write took place, and WorkshopFirmwareFailed
// that a write may have been cut off. The user acts differently on each, so they must not be
// exchanged.
QString WorkshopFirmwareMatched() {
    return QStringLiteral("прошивка совпадает, не записывалась");
}
// For a trial run: nothing has been written, and the offset of the first difference is given as
// the reason for the coming write.
QString WorkshopFirmwareWouldWrite(int offset) {
    return QStringLiteral("прошивка будет записана (расхождение по адресу %1)").arg(offset);
}
QString WorkshopFirmwareNotWritten() {
    return QStringLiteral("прошивка не записывалась");
}
// The write pass may have run before the failure: the panel may hold part of the new program.
QString WorkshopFirmwareFailed() {
    return QStringLiteral("прошивка не удалась, программа пульта может быть записана не полностью");
}
QString WorkshopFilesUploaded(const QStringList& names) {
    return QStringLiteral("добавлены файлы: %1").arg(names.join(QStringLiteral(", ")));
}
QString WorkshopFilesWouldUpload(const QStringList& names) {
    return QStringLiteral("будут добавлены файлы: %1").arg(names.join(QStringLiteral(", ")));
}
// Names files that were left unfinished and then deleted, so that their disappearance from the
// panel is explained.
QString WorkshopFilesRemoved(const QStringList& names) {
    return QStringLiteral("удалены недописанные файлы: %1").arg(names.join(QStringLiteral(", ")));
}
QString WorkshopConstantsWritten() {
    return QStringLiteral("константы записаны");
}
QString WorkshopConstantsUnchanged() {
    return QStringLiteral("константы уже такие");
}
QString WorkshopConstantsWouldWrite() {
    return QStringLiteral("константы будут записаны");
}
// This says that no write was tried, while WorkshopConstantsFailed says that the constants did not
// get written. In Russian just the form of the verb separates the two, so take care when
// rewording.
QString WorkshopConstantsNotWritten() {
    return QStringLiteral("константы не записывались");
}
QString WorkshopConstantsFailed() {
    return QStringLiteral("константы не записаны");
}
QString WorkshopCheckSame() {
    return QStringLiteral("проверка: как задумано");
}
QString WorkshopCheckDifferent() {
    return QStringLiteral("проверка: не как задумано");
}
QString WorkshopRegisterUnreadable(const QString& why) {
    return QStringLiteral("реестр пультов не прочитан, а без него не выбрать идентификаторы и не узнать "
                          "готовые пульты: %1")
        .arg(why);
}
// Explains where the identifiers went: one counts as taken if a panel in the register bears it or
// another port of this run has it.
QString WorkshopNoIdentifierLeft() {
    return QStringLiteral("в списке идентификаторов плана не осталось свободного: остальные носят пульты "
                          "реестра или других портов");
}
// Wraps the reasons returned by WorkshopSkippedDone and WorkshopSkippedDoneWithImage, which are
// clauses without a capital or an end mark.
QString WorkshopSkipped(const QString& why) {
    return QStringLiteral("пропущен: %1").arg(why);
}
QString WorkshopSkippedDone() {
    return QStringLiteral("по реестру уже готов, файлы и константы как в плане");
}
// Used when the plan includes a program image: the text also names the image and when it was
// confirmed, so the user can judge how old that knowledge is.
QString WorkshopSkippedDoneWithImage(const QString& image, const QString& confirmed) {
    return QStringLiteral(
               "по реестру уже готов: прошивка «%1» подтверждена %2, файлы и константы как в плане")
        .arg(image, confirmed);
}
QString WorkshopSummaryDone(int done, int total) {
    return QStringLiteral("готово %1 из %2").arg(done).arg(total);
}
// Lists ports and not identifiers, since a panel that failed may not have told its identifier.
QString WorkshopSummaryFailed(const QStringList& ports) {
    return QStringLiteral("не выполнено: %1").arg(ports.join(QStringLiteral(", ")));
}
// The command follows the colon to the end of the line with no full stop, so it can be copied as
// it stands.
QString WorkshopSummaryRetry(const QString& command) {
    return QStringLiteral("повторить: %1").arg(command);
}
QString SkipDoneOnlyWithRun() {
    return QStringLiteral("--skip-done бывает только у команды run");
}
// The Change lines tell what a run would alter, from the present value to the new one, where the
// Diff lines set panel against profile. They are indented like those, but have no closing
// semicolon.
QString ChangeIdentifier(const QString& from, const QString& to) {
    return QStringLiteral("  идентификатор модема: «%1» → «%2»").arg(from, to);
}
QString ChangeCorrection(int from, int to) {
    return QStringLiteral("  коррекция точности хода: %1 → %2 ppm").arg(from).arg(to);
}
QString ChangeTimeZoneOffset(int from, int to) {
    return QStringLiteral("  смещение часового пояса: %1 → %2 минут").arg(from).arg(to);
}
QString ChangeDaylightSaving(const QString& from, const QString& to) {
    return QStringLiteral("  переход на летнее время: «%1» → «%2»").arg(from, to);
}
// from and to are ready pieces such as PlanNone gives for no plan. They may contain file names, so
// they are filled in together, after the number.
QString ChangePlan(int plan, const QString& from, const QString& to) {
    return QStringLiteral("  годовой план %1: %2 → %3").arg(plan).arg(from, to);
}
QString ChangeAddFile(const QString& name) {
    return QStringLiteral("  добавить файл «%1»").arg(name);
}
// Whatever its name suggests, the line announces no deletion; it says only that the file is not
// part of what was wanted.
QString ChangeRemoveFile(const QString& name) {
    return QStringLiteral("  лишний файл «%1»").arg(name);
}
QString ChangeFileDiffers(const QString& name) {
    return QStringLiteral("  файл «%1» другого типа или размера").arg(name);
}

// Window and command line.
QString MainCaption() {
    return QStringLiteral("Конфигуратор GPS-модемов");
}
QString ProgramStarted() {
    return QStringLiteral("Запуск программы");
}
QString MenuFile() {
    return QStringLiteral("Файл");
}
QString MenuRefresh() {
    return QStringLiteral("Обновить");
}
QString MenuFlash() {
    return QStringLiteral("Перепрошить");
}
QString MenuAddFile() {
    return QStringLiteral("Добавить файл");
}
QString MenuEraseAll() {
    return QStringLiteral("Стереть все");
}
QString MenuSaveConstants() {
    return QStringLiteral("Сохранить константы");
}
// NoPortChosen and CliNoPortStored spell out the path through this menu and its entry MenuLink. If
// either caption changes, those two texts have to follow.
QString MenuSettings() {
    return QStringLiteral("Настройка");
}
QString MenuLink() {
    return QStringLiteral("Связь");
}
QString MenuExit() {
    return QStringLiteral("Выход");
}
QString QueueCounterCaption() {
    return QStringLiteral("Очередь команд:");
}
QString QueueCounter(int commands) {
    return QStringLiteral("Очередь команд: %1.").arg(commands);
}
QString ConstantsCaption() {
    return QStringLiteral("Константы");
}
// The labels carry their colon with them, so CliConstantLine needs just a space to join one to its
// value. The Field texts further down name the same things without capital and colon, for use
// inside error messages.
QString IdentifierLabel() {
    return QStringLiteral("Идентификатор модема:");
}
QString CorrectionLabel() {
    return QStringLiteral("Коррекция точности хода:");
}
QString PpmUnit() {
    return QStringLiteral("ppm.");
}
QString TimeZoneLabel() {
    return QStringLiteral("Смещение часового пояса:");
}
QString MinutesUnit() {
    return QStringLiteral("минут.");
}
QString DaylightLabel() {
    return QStringLiteral("Переход на летнее время:");
}
QString PlanLabel(int plan) {
    return QStringLiteral("Годовой план %1:").arg(plan);
}
QString FileSystemCaption() {
    return QStringLiteral("Файловая система");
}
QString FileNumberHeader() {
    return QStringLiteral("№№");
}
QString FileNameHeader() {
    return QStringLiteral("Исходное местоположение файла");
}
QString FileTypeHeader() {
    return QStringLiteral("Тип файла");
}
QString FileSizeHeader() {
    return QStringLiteral("Размер");
}
// Qt's file dialog takes the pattern from the last pair of brackets; the brackets round the
// version are ordinary text. The pattern must therefore remain at the end.
QString UploadDialogFilter() {
    return QStringLiteral("Годовой план АСУДД (версия 1) (*.yp1)");
}
QString FirmwareDialogFilter() {
    return QStringLiteral("Зашифрованные прошивки (*.mts)");
}
QString ConfirmCaption() {
    return QStringLiteral("Confirm");
}
QString WarningCaption() {
    return QStringLiteral("Warning");
}
// The ampersand is not shown: Qt makes the letter after it the button's shortcut.
QString YesButton() {
    return QStringLiteral("&Yes");
}
QString NoButton() {
    return QStringLiteral("&No");
}
QString ExitQuestion() {
    return QStringLiteral("Вы правда хотите выйти?");
}
// Puts a line about the running operation in front of the usual question. The question comes from
// ExitQuestion, so it reads the same with and without an operation under way.
QString ExitCutsJob(const QString& job) {
    return QStringLiteral("Идет операция «%1»: выход прервет ее.\n").arg(job) + ExitQuestion();
}
QString FlashWarning() {
    // Line feed, then carriage return, between the two sentences, as the panel's engineers know the text.
    return QStringLiteral("Все данные в пульте будут утеряны!\n\rПодтвердите операцию");
}
// Has the same line feed and carriage return between its sentences as FlashWarning; keep the two
// alike.
QString EraseWarning() {
    return QStringLiteral("Вы собираетесь удалить все файлы из памяти пульта!\n\rПодтвердите Ваше желание:");
}
QString UnknownError() {
    return QStringLiteral("Неизвестная ошибка");
}
QString SettingsCaption() {
    return QStringLiteral("Настройка связи");
}
QString ChoosePort() {
    return QStringLiteral("Выберите COM-порт:");
}
QString SaveButton() {
    return QStringLiteral("Сохранить");
}
QString LeaveButton() {
    return QStringLiteral("Выйти");
}
// Loading is logged as a heading, indented lines ending in a semicolon such as PortSettingLine,
// and a closing line; saving has a heading and a closing line of the same pattern.
QString LoadingSettings() {
    return QStringLiteral("Загрузка конфигурации...");
}
QString PortSettingLine() {
    return QStringLiteral("  настройки порта;");
}
QString SettingsLoaded() {
    return QStringLiteral("Загрузка конфигурации завершена.");
}
QString SavingSettings() {
    return QStringLiteral("Сохранение конфигурации...");
}
QString SettingsSaved() {
    return QStringLiteral("Сохранение конфигурации завершено.");
}
// Names both the key and the file, because the user has to correct the entry by hand. The text
// expects a string, so it does not suit a setting of another type.
QString SettingWrongType(const QString& key, const QString& file) {
    return QStringLiteral("Неверный тип данных параметра \"%1\" в файле настроек %2: ожидается строка.")
        .arg(key, file);
}
QString SettingsNotWritten(const QString& file) {
    return QStringLiteral("Не удалось записать настройки в файл %1.").arg(file);
}

// The Job names are nouns in small letters without an end mark, because they are put into other
// sentences: in quotes by JobInterrupted, JobCutShort and ExitCutsJob, and with a raised first
// letter by JobStatus.
QString JobConnect() {
    return QStringLiteral("чтение пульта");
}
QString JobRefresh() {
    return QStringLiteral("обновление");
}
QString JobFlash() {
    return QStringLiteral("прошивка");
}
QString JobVerifyImage() {
    return QStringLiteral("проверка прошивки");
}
QString JobUpload() {
    return QStringLiteral("добавление файла");
}
QString JobRemove() {
    return QStringLiteral("удаление файла");
}
QString JobErase() {
    return QStringLiteral("удаление всех файлов");
}
QString JobSaveConstants() {
    return QStringLiteral("запись констант");
}
// The Interrupted texts say what state an operation left the panel in. They have no capital and no
// full stop, as JobInterrupted and JobCutShort place them after a colon and close the sentence
// themselves.
QString InterruptedUntouched() {
    return QStringLiteral("пульт не изменен");
}
// Shares its wording with the clause used when another panel turns up, so the advice to write the
// program again stays the same in both.
QString InterruptedFlash() {
    return FirmwareMayBePartial();
}
// These states name the command that shows the panel's contents, so they suit the command line;
// UploadMayBePartial gives the advice without any command.
QString InterruptedUpload() {
    return QStringLiteral("файл мог быть записан не полностью: проверьте список файлов (ostrand-cli info) и "
                          "повторите добавление");
}
QString InterruptedRemove() {
    return QStringLiteral("файл мог быть удален: проверьте список файлов (ostrand-cli info)");
}
QString InterruptedErase() {
    return QStringLiteral("файлы могли быть удалены: проверьте список файлов (ostrand-cli info)");
}
QString InterruptedConstants() {
    return QStringLiteral("константы могли быть записаны не полностью: проверьте их (ostrand-cli info) и "
                          "повторите запись");
}
// terminated selects the cause: true names SIGTERM and false Ctrl+C, the two endings that
// CliExitCodes lists as 143 and 130. The result reads «Операция «прошивка» прервана (Ctrl+C):
// пульт не изменен.»
QString JobInterrupted(const QString& job, const QString& state, bool terminated) {
    return QStringLiteral("Операция «%1» прервана (%2): %3.")
        .arg(job, terminated ? QStringLiteral("SIGTERM") : QStringLiteral("Ctrl+C"), state);
}

// Warns about files whose upload was cut off and says what to do next. The list should hold at
// least one path: the sentence is built round the names and has no wording for none.
QString UploadMayBePartial(const QStringList& paths) {
    QStringList quoted;
    // Each path gets its own quotes before joining, so a comma inside a name cannot be mistaken
    // for the separator.
    for (const QString& path : paths)
        quoted << QStringLiteral("«%1»").arg(path);
    // One path takes the singular sentence and several take the plural. The brackets round the
    // choice matter: arg() has to work on whichever text was chosen, and the advice is added after
    // that.
    return (paths.size() == 1 ? QStringLiteral("файл %1 мог быть записан не полностью")
                              : QStringLiteral("файлы %1 могли быть записаны не полностью"))
               .arg(quoted.join(QStringLiteral(", "))) +
           QStringLiteral(": обновите список файлов, удалите неполный и повторите добавление");
}
QString VerifyMismatchAdvice(int offset) {
    return QStringLiteral("первое расхождение по адресу %1: повторите прошивку").arg(offset);
}
// line must come without an end mark, since the dash continues it and the full stop is added here.
QString EndingWithState(const QString& line, const QString& state) {
    return QStringLiteral("%1 — %2.").arg(line, state);
}
// Turns a clause into a sentence: «файл мог быть удален» becomes «Файл мог быть удален.» The
// clause must not end in a full stop already, or there will be two.
QString Sentence(const QString& clause) {
    QString s = clause;
    // Guards the access to the first character; an empty clause comes back as a lone full stop.
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s + QLatin1Char('.');
}
QString JobStatus(const QString& job, const QString& text) {
    // The job's name starts the line; a name is written in small letters everywhere else.
    QString name = job;
    // The copy is changed, not the argument, and an empty name is left alone because it has no
    // first letter.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return QStringLiteral("%1: %2").arg(name, text);
}
QString PhaseReading() {
    return QStringLiteral("чтение");
}
QString PhaseWriting() {
    return QStringLiteral("запись");
}
QString PhaseVerifying() {
    return QStringLiteral("проверка");
}
QString PhaseAwaitingModem() {
    return QStringLiteral("ожидание модема");
}
// Shows progress within a phase. «прошивка», «запись» and 45 give «Прошивка: запись 45 %»; without
// a share the phase ends in dots, which tells "running, length unknown" from "0 %".
QString JobPhase(const QString& job, const QString& phase, std::optional<int> percent) {
    return JobStatus(job, percent ? QStringLiteral("%1 %2 %").arg(phase).arg(*percent)
                                  : phase + QStringLiteral("..."));
}
// Reuses Sentence for the capital letter, then cuts off the one full stop it added to make room
// for the dots: «обновление» becomes «Обновление.» and then «Обновление...».
QString JobUnderWay(const QString& job) {
    return Sentence(job).chopped(1) + QStringLiteral("...");
}
QString JobCutShort(const QString& job, const QString& state) {
    return QStringLiteral("Операция «%1» не завершена: %2.").arg(job, state);
}
// The middle of the sentence comes from CancelledByUser, so that text has to remain a verb phrase
// in the feminine, agreeing with «Операция».
QString JobCancelled(const QString& job, const QString& state) {
    return QStringLiteral("Операция «%1» %2: %3.").arg(job, CancelledByUser(), state);
}
QString CancelledByUser() {
    return QStringLiteral("прервана по вашей команде");
}
QString CancelJobHint() {
    return QStringLiteral("Прервать операцию (Esc)");
}
QString NoPortChosen() {
    return QStringLiteral("Порт связи не выбран: выберите его в меню Настройка → Связь.");
}
QString NoSuchDevice(const QString& device) {
    return QStringLiteral("Такого устройства нет: %1").arg(device);
}
QString ProbeCutsJob(const QString& job) {
    return QStringLiteral("Идет операция «%1»: поиск портов для настройки связи прервет ее.\n"
                          "Прервать операцию и открыть настройку связи?")
        .arg(job);
}
// The two leading spaces separate it from the text it is appended to, as in CliRate and
// CliTimeLeft. CliWaitingForModem is the long form, with the port and advice.
QString CliWaitingShort() {
    return QStringLiteral("  ожидание модема…");
}

// Shows the offending character itself, because the user may not see which letter of the
// identifier lies outside Windows-1251.
QString IdentifierCharacter(const QString& character) {
    return QStringLiteral("идентификатор модема: символ «%1» не передается в кодировке Windows-1251")
        .arg(character);
}
QString IdentifierTooLong(int maximum, int given) {
    return QStringLiteral("идентификатор модема: не более %1 символов (задано %2)").arg(maximum).arg(given);
}
// field is one of the Field names below: «коррекция точности хода: значение 200 вне диапазона
// -128..127». value is wider than the bounds, so a number too large for int can still be shown as
// it was given.
QString ValueOutOfRange(const QString& field, qint64 value, int low, int high) {
    return QStringLiteral("%1: значение %2 вне диапазона %3..%4").arg(field).arg(value).arg(low).arg(high);
}
QString FieldCorrection() {
    return QStringLiteral("коррекция точности хода");
}
QString FieldTimeZone() {
    return QStringLiteral("смещение часового пояса");
}
QString FieldDaylight() {
    return QStringLiteral("переход на летнее время");
}
QString PlanNoSuchFile(int plan, int number, int files) {
    return QStringLiteral("годовой план %1: файла №%2 нет в пульте (файлов: %3)")
        .arg(plan)
        .arg(number)
        .arg(files);
}
// Here the file's details were not read, so its type cannot be judged. That is a different matter
// from PlanNoSuchFile, where the number is beyond the files in the panel.
QString PlanFileNotRead(int plan, int number) {
    return QStringLiteral("годовой план %1: сведения о файле №%2 не прочитаны").arg(plan).arg(number);
}
// typeName tells the user what the file really is. The two numbers go in first and the two strings
// together at the end, as the name may hold any characters.
QString PlanNotAnnual(int plan, int number, const QString& name, const QString& typeName) {
    return QStringLiteral("годовой план %1: файл №%2 «%3» - не годовой план (%4)")
        .arg(plan)
        .arg(number)
        .arg(name, typeName);
}
// Starts with a semicolon because it is appended to a doubt on the command line. The doubts have
// no end mark, so the same texts also serve in the window's questions, where this hint would mean
// nothing.
QString PlanForceHint() {
    return QStringLiteral("; записать все равно: --force");
}
// Doubts an offset that no time zone has, and repeats it in hours so that a slip is easy to spot:
// -750 gives «-750 минут (UTC-12:30)». The limits in the text are the same range in two units, as
// -12 × 60 = -720 and 14 × 60 = 840.
QString TimeZoneUnlikely(qint64 minutes) {
    // Hours and minutes are taken from the size without the sign. In C++ the remainder of a
    // negative number is negative too, so -750 % 60 would give -30 and put a second minus after
    // the colon.
    const qint64 hours = (minutes < 0 ? -minutes : minutes) / 60;
    const qint64 rest = (minutes < 0 ? -minutes : minutes) % 60;
    // The sign is chosen apart from the hours, otherwise -30 would lose it, its hours being 0.
    // Both parts are padded to two digits with zeros, so 30 minutes read «+00:30».
    return QStringLiteral("смещение часового пояса %1 минут (UTC%2%3:%4) - такого часового пояса нет "
                          "(от UTC-12:00 до UTC+14:00, от -720 до 840 минут)")
        .arg(minutes)
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}
// Shows each doubt on its own line just as it came, without raising its first letter;
// UploadQuestion and FirmwareQuestion do raise it.
QString ConstantsQuestion(const QStringList& doubts) {
    return QStringLiteral("Проверьте константы перед записью:\n") + doubts.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nЗаписать их все равно?");
}
QString ConstantsNotSaved(const QString& why) {
    return QStringLiteral("Константы не записаны (%1)!").arg(why);
}
// The quoted button is the menu's «Обновить»; if MenuRefresh is renamed, this advice must be too.
QString ConstantsNotRead() {
    return QStringLiteral(
        "Константы не записаны: константы этого пульта еще не прочитаны, нажмите «Обновить»!");
}
QString PlanNone() {
    return QStringLiteral("нет");
}
QString PlanFileMissing(int number) {
    return QStringLiteral("файл №%1 (в пульте его нет)").arg(number);
}
QString PlansFollowMenu() {
    return QStringLiteral("Годовые планы следуют за своими файлами");
}

QString ImageEmpty(const QString& path) {
    return QStringLiteral("Файл «%1» пуст - это не прошивка: в пульт ничего не передано!").arg(path);
}
// Judges by the name alone, as the wording says. It is a doubt and not a refusal: FirmwareQuestion
// can ask about it and ImageForceHint tells how to override it.
QString ImageNotMts(const QString& path) {
    return QStringLiteral("файл «%1» не похож на прошивку: имя прошивки оканчивается на .mts").arg(path);
}
// Describes an image by name, size and the beginning of its SHA-256 sum. Being a phrase without an
// end mark, it fits FirmwareImageLine, ImageMatches and CliFlashed alike.
QString ImageLabel(const QString& name, qint64 bytes, const QString& sha256Head) {
    return QStringLiteral("%1, %2 байт, SHA-256 %3").arg(name).arg(bytes).arg(sha256Head);
}
QString FirmwareImageLine(const QString& label) {
    return QStringLiteral("Образ прошивки: %1.").arg(label);
}
// Makes a question of a doubt by raising its first letter and closing it with a full stop. Expects
// a doubt that is not empty and that names the file, since the question refers back to it with
// «его».
QString FirmwareQuestion(const QString& doubt) {
    QString text = doubt;
    text[0] = text[0].toUpper();
    return text + QStringLiteral(".\n\nЗаписать его в пульт как прошивку?");
}
QString ImageForceHint() {
    return QStringLiteral("; если это все же прошивка: --force");
}
// What counts as the same file is stated in the text: name, type and size agree. The contents are
// not mentioned, so it remains a doubt that the user may overrule.
QString UploadStoredAlready(const QString& path, int number) {
    return QStringLiteral("файл «%1» уже есть в пульте (№%2: то же имя, тип и размер)").arg(path).arg(number);
}
// The suffixes and the type shown afterwards are written out here. The quoted name is what
// FileTypeUnknown returns for 0, so both texts have to be changed together.
QString UploadTypeUnknown(const QString& path) {
    return QStringLiteral("тип файла «%1» не известен пульту (.YP1, .T2S, .K0, .K1, .KTS): он будет "
                          "записан как «Неизвестный тип 0h»")
        .arg(path);
}
// Asks once about several doubts. Two of them become two lines, each with a capital and a full
// stop, then an empty line and the question. Expects at least one doubt, and none of them empty.
QString UploadQuestion(const QStringList& doubts) {
    QStringList lines = doubts;
    // Works on a copy of the list, so the caller's clauses keep their small letters and can still
    // be used elsewhere.
    for (QString& line : lines)
        line[0] = line[0].toUpper();
    return lines.join(QStringLiteral(".\n")) + QStringLiteral(".\n\nДобавить файл все равно?");
}
QString UploadForceHint() {
    return QStringLiteral("; добавить все равно: --force");
}

// Translates an errno value into a whole sentence that can follow another one, as in
// CannotOpenFile. errno may be overwritten by the next library call, so the caller has to save it
// right after the failure.
QString SystemError(int code) {
    switch (code) {
    case ENOENT:
        return FileNotFound();
    case EACCES:
    case EPERM:
        return FileNoPermission();
    case EISDIR:
        return IsDirectory();
    case ENOTDIR:
        return FileNotDirectoryInPath();
    case ENAMETOOLONG:
        return FileNameTooLong();
    case ELOOP:
        return FileTooManyLinks();
    // EMFILE is the limit of this process and ENFILE that of the whole system; the user can do the
    // same about both, so they share one text.
    case EMFILE:
    case ENFILE:
        return FileTooManyOpen();
    case EIO:
        return FileIoError();
    case ENXIO:
    case ENODEV:
        return FileNoDevice();
    case ENOMEM:
        return FileNoMemory();
    // Codes without a wording of their own still give a sentence, with the number to look up: 28
    // becomes «Системная ошибка 28.»
    default:
        return QStringLiteral("Системная ошибка %1.").arg(code);
    }
}
QString FileNotFound() {
    return QStringLiteral("Файл не найден.");
}
QString FileNoPermission() {
    return QStringLiteral("Нет прав на чтение файла.");
}
QString FileNotDirectoryInPath() {
    return QStringLiteral("Часть пути не является каталогом.");
}
QString FileNameTooLong() {
    return QStringLiteral("Слишком длинное имя файла.");
}
QString FileTooManyLinks() {
    return QStringLiteral("Слишком много символических ссылок в пути.");
}
QString FileTooManyOpen() {
    return QStringLiteral("Открыто слишком много файлов.");
}
QString FileIoError() {
    return QStringLiteral("Ошибка ввода-вывода.");
}
QString FileNoDevice() {
    return QStringLiteral("Устройство не найдено.");
}
QString FileNoMemory() {
    return QStringLiteral("Недостаточно памяти.");
}
QString FileOpenFailed() {
    return QStringLiteral("Файл не открывается.");
}
QString FileReadFailed() {
    return QStringLiteral("Файл не читается.");
}

// Begins the help and ends with the heading of the commands, so the command blocks have to follow
// directly. After them come CliOptions with its own heading, the further option lines, and
// CliExitCodes last.
QString CliUsageHead() {
    return QStringLiteral("Использование: ostrand-cli [--port ИМЯ]... [--json] [--quiet] [--verbose] КОМАНДА "
                          "[АРГУМЕНТЫ]\n"
                          "Командная строка конфигуратора GPS-модемов.\n"
                          "\n"
                          "Команды:\n");
}
// The ranges and key names are plain text here and do not follow the checks. The time offset has
// two ranges: the narrow one is what TimeZoneUnlikely accepts as real, the wide one applies with
// --force.
QString CliPanelCommands() {
    return QStringLiteral(
        "  info                        файлы пульта, свободное место и константы\n"
        "  flash ОБРАЗ                 прошивка основной программы (запись, верификация) и обновление\n"
        "  upload ФАЙЛ...              добавление файлов по порядку, одной операцией\n"
        "  remove НОМЕР...             удаление файлов по номерам таблицы окна (с 1)\n"
        "  erase --yes                 удаление всех файлов\n"
        "  constants set КЛЮЧ=ЗНАЧЕНИЕ...\n"
        "                              запись констант; ключи: identifier, correction (-128..127),\n"
        "                              tz-offset (минуты, -720..840, с --force -32768..32767),\n"
        "                              daylight (0 Нет, 1 Есть),\n"
        "                              plan1, plan2 (номер файла годового плана или none);\n"
        "                              остальные не меняются\n");
}
// Starts with an empty line and the heading «Ключи:», which parts the options from the commands.
// The other option blocks have no heading and must come after this one.
QString CliOptions() {
    return QStringLiteral(
        "\n"
        "Ключи:\n"
        "  -p, --port ИМЯ   порт модема (можно несколько: команда выполняется на всех сразу);\n"
        "                   без него - порт, выбранный в окне конфигуратора\n"
        "  --json           результат одним документом JSON на stdout (и при ошибке)\n"
        "  -q, --quiet      без индикатора хода операции\n"
        "  -v, --verbose    журнал связи на stderr\n"
        "  -y, --yes        подтверждение для erase\n"
        "  --no-keep-plans  для remove, upload, erase: оставить номера годовых планов как есть (без\n"
        "                   ключа планы снова указывают на свои файлы по имени, а без файла - ни на какой)\n"
        "  --force          записать то, что скорее всего ошибка: план на файле другого типа, смещение\n"
        "                   часового пояса, какого нет, образ не .mts, файл, который в пульте уже есть\n"
        "                   или неизвестного типа\n");
}
QString CliHelpOptions() {
    return QStringLiteral("  -h, --help       эта справка\n"
                          "  --version        версия программы\n");
}
// 130 and 143 follow the shell's custom of 128 plus the signal's number: SIGINT is 2 and SIGTERM
// is 15. Scripts may rely on these codes, so the text and the values returned have to agree.
QString CliExitCodes() {
    return QStringLiteral(
        "\n"
        "Коды завершения: 0 успешно; 1 операция не удалась; 2 ошибка в аргументах;\n"
        "3 порт не открывается; 4 модем молчит; 130 прервано Ctrl+C; 143 прервано SIGTERM.\n");
}
QString CliSeeHelp(const QString& error) {
    return error + QStringLiteral(" (справка: ostrand-cli --help)");
}
QString CliPortNameMissing(const QString& option) {
    return QStringLiteral("после %1 нужно имя порта").arg(option);
}
QString CliPortNameEmpty() {
    return QStringLiteral("пустое имя порта");
}
QString CliPortTwice(const QString& name) {
    return QStringLiteral("порт %1 указан дважды").arg(name);
}
// The two names differ but lead to the same device, for example a link and the name it points to.
// Both are shown, as the user would not see the repetition otherwise; CliPortTwice is for the same
// name given twice.
QString CliPortsOneDevice(const QString& first, const QString& second) {
    return QStringLiteral("порт указан дважды: %1 и %2 — одно и то же устройство").arg(first, second);
}
QString CliUnknownOption(const QString& option) {
    return QStringLiteral("неизвестный ключ «%1»").arg(option);
}
// The commands are listed by hand, so a new command has to be added here as well as to the help
// blocks.
QString CliNoCommand() {
    return QStringLiteral(
        "не задана команда (ports, info, flash, upload, remove, erase, constants set, backup, "
        "diff, restore, verify, run, panels)");
}
QString CliConstantsSetExpected() {
    return QStringLiteral("ожидается «constants set КЛЮЧ=ЗНАЧЕНИЕ...»");
}
QString CliNoAssignments() {
    return QStringLiteral("constants set: не задано ни одного КЛЮЧ=ЗНАЧЕНИЕ");
}
QString CliUnknownCommand(const QString& name) {
    return QStringLiteral("неизвестная команда «%1»").arg(name);
}
QString CliNoImage() {
    return QStringLiteral("flash: не задан файл прошивки");
}
QString CliNoOperands(const QString& command) {
    return QStringLiteral("%1: не заданы аргументы").arg(command);
}
QString CliExtraOperand(const QString& command, const QString& operand) {
    return QStringLiteral("%1: лишний аргумент «%2»").arg(command, operand);
}
QString CliEraseNeedsYes() {
    return QStringLiteral("erase удаляет все файлы из памяти пульта: подтвердите ключом --yes");
}
QString CliKeepPlansOnly(const QString& option) {
    return QStringLiteral("%1 бывает только у команд remove, upload и erase").arg(option);
}
QString CliForceOnly() {
    return QStringLiteral("--force бывает только у команд constants set, flash, verify, upload и run");
}
// Takes the highest number from the caller, while CliNotPlanNumber spells out 1..255 in its own
// text.
QString CliNotFileNumber(const QString& text, int maximum) {
    return QStringLiteral("remove: «%1» не номер файла (1..%2)").arg(text).arg(maximum);
}
QString CliNoPortStored() {
    return QStringLiteral("порт не задан: укажите --port ИМЯ или выберите порт в окне конфигуратора "
                          "(Настройка → Связь)");
}
QString CliNotInteger(const QString& key, const QString& text) {
    return QStringLiteral("%1: «%2» не целое число").arg(key, text);
}
QString CliNotPlanNumber(const QString& key, const QString& text) {
    return QStringLiteral("%1: «%2» не номер файла (1..255) и не none").arg(key, text);
}
QString CliAssignmentExpected(const QString& text) {
    return QStringLiteral("constants set: ожидается КЛЮЧ=ЗНАЧЕНИЕ, задано «%1»").arg(text);
}
// keys is the finished list of valid keys, which the caller supplies, so this message need not
// change when a key is added.
QString CliUnknownKey(const QString& key, const QString& keys) {
    return QStringLiteral("constants set: неизвестный ключ «%1» (допустимы: %2)").arg(key, keys);
}
QString CliKeyTwice(const QString& key) {
    return QStringLiteral("constants set: ключ «%1» задан дважды").arg(key);
}
QString CliNoSuchFile(int number, int files) {
    return QStringLiteral("файла №%1 нет в пульте (файлов: %2)").arg(number).arg(files);
}
QString CliConstantsNotRead() {
    return QStringLiteral("константы не прочитаны из модема");
}
// Begins with a semicolon because it is the optional end of CliUploaded, CliRemoved and CliErased.
// If the free space is not known, an empty string in its place leaves those sentences complete.
QString CliFreeTail(int bytes) {
    return QStringLiteral("; свободно %1 байт").arg(bytes);
}
QString CliFlashed(const QString& port, const QString& imageLabel) {
    return QStringLiteral("%1: прошивка записана и проверена (%2)").arg(port, imageLabel);
}
// added counts the files of this command and files those now in the panel: 2 and 7 with a tail for
// 1200 bytes give «ttyUSB0: добавлено файлов: 2; в пульте файлов: 7; свободно 1200 байт».
QString CliUploaded(const QString& port, int added, int files, const QString& freeTail) {
    return QStringLiteral("%1: добавлено файлов: %2; в пульте файлов: %3%4")
        .arg(port)
        .arg(added)
        .arg(files)
        .arg(freeTail);
}
// Lists the numbers that were removed, where CliErased gives a count. They are the numbers from
// before the removal, as the user typed them for a table that has since changed.
QString CliRemoved(const QString& port, const QString& numbers, int files, const QString& freeTail) {
    return QStringLiteral("%1: удалены файлы %2; в пульте файлов: %3%4")
        .arg(port, numbers)
        .arg(files)
        .arg(freeTail);
}
QString CliErased(const QString& port, int erased, int files, const QString& freeTail) {
    return QStringLiteral("%1: удалено файлов: %2; в пульте файлов: %3%4")
        .arg(port)
        .arg(erased)
        .arg(files)
        .arg(freeTail);
}
QString CliConstantsWritten(const QString& port, const QString& assignments) {
    return QStringLiteral("%1: константы записаны и проверены (%2)").arg(port, assignments);
}
QString CliFileUnread() {
    return QStringLiteral("(ответ модема не прочитан)");
}
QString CliConstantsUnread() {
    return QStringLiteral("Константы не прочитаны.");
}
// The label already ends in a colon, as IdentifierLabel and its neighbours do, so a single space
// joins the two parts.
QString CliConstantLine(const QString& label, const QString& value) {
    return QStringLiteral("%1 %2").arg(label, value);
}
QString CliCorrectionValue(int ppm) {
    return QStringLiteral("%1 ppm.").arg(ppm);
}
QString CliTimeZoneValue(int minutes) {
    return QStringLiteral("%1 минут.").arg(minutes);
}
QString CliRate(long perSecond) {
    return QStringLiteral("  %1 ком/с").arg(perSecond);
}
// Expects a time already split, with fewer than 60 seconds, and does no carrying. The seconds are
// padded with a zero: 3 and 7 read «осталось 3:07» and not «3:7».
QString CliTimeLeft(qint64 minutes, qint64 seconds) {
    return QStringLiteral("  осталось %1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}
QString CliWaitingForModem(const QString& port) {
    return QStringLiteral(
               "%1: ожидание модема: порт открыт, но модем его не опрашивает (проверьте питание пульта "
               "и кабель)...")
        .arg(port);
}

// The panel register.
QString FileNotWrittenBecause(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(path, reason);
}
// A cause in small letters, to be put after a path and a colon by FileNotWrittenBecause.
// ContentTooLarge has the same form.
QString NoFreeFileName() {
    return QStringLiteral("все имена заняты.");
}
QString RecordNotARecord() {
    return QStringLiteral("Это не запись реестра пультов.");
}
QString RecordVersionUnsupported(int found, int known) {
    return QStringLiteral("Запись реестра версии %1 не читается: программа знает версию %2.")
        .arg(found)
        .arg(known);
}
QString RecordDamaged(const QString& detail) {
    return QStringLiteral("Запись реестра повреждена: %1.").arg(detail);
}
QString RecordTooLarge(qint64 maximum) {
    return QStringLiteral("Файл больше %1 байт: это не запись реестра.").arg(maximum);
}
// Here the file's name does not have the form of a record's name at all; in RecordNameDisagrees it
// has, but says something else than the contents.
QString RecordNameForeign() {
    return QStringLiteral("Имя файла не имя записи реестра.");
}
QString RecordNameDisagrees() {
    return QStringLiteral("Имя файла не сходится с записью в нём.");
}
QString RecordWithoutPanel() {
    return QStringLiteral("Запись реестра не сделана: неизвестно, какой это пульт.");
}
QString RegisterIndexFailed(const QString& reason) {
    return QStringLiteral("Указатель реестра пультов недоступен: %1").arg(reason);
}
// Qt loads its database drivers as plugins when the program runs, so the program can start without
// this one and fail only at the index. The text therefore names the package to install.
QString RegisterNoSqlite() {
    return QStringLiteral("Указатель реестра пультов недоступен: нет драйвера SQLite для Qt (пакет "
                          "libqt6sql6-sqlite).");
}
// Gives just the count, to keep the message short, and points to the verbose command that lists
// each file with its reason.
QString RegisterSkipped(int count) {
    return QStringLiteral("Реестр: пропущено файлов, которые не читаются как записи: %1 (какие и почему - "
                          "ostrand-cli -v panels).")
        .arg(count);
}
QString ContentTooLarge(qint64 size) {
    return QStringLiteral("файл в %1 байт слишком велик для хранения.").arg(size);
}
// This and the next four lines explain why a file of the copy does not come back, one text for
// each cause. They are indented and end in a semicolon like the Diff lines, so they can stand in
// the same list.
QString RestoreFileNotAsked(const QString& name) {
    return QStringLiteral("  файл «%1» не восстанавливается: файлы не запрошены;").arg(name);
}
QString RestoreFileUnknown(const QString& name) {
    return QStringLiteral("  файл «%1» не восстанавливается: его содержимое неизвестно;").arg(name);
}
QString RestoreFileNotKept(const QString& name) {
    return QStringLiteral("  файл «%1» не восстанавливается: его содержимого нет в хранилище файлов;")
        .arg(name);
}
QString RestoreFileNoRoom(const QString& name, int size) {
    return QStringLiteral("  файл «%1» (%2 б.) не восстанавливается: в пульте для него нет места;")
        .arg(name, QString::number(size));
}
// A file with this name is already in the panel but is a different one. The text reports that it
// is left alone and does not call it missing.
QString RestoreFileOtherVersion(const QString& name) {
    return QStringLiteral("  файл «%1» не восстанавливается: в пульте другой файл с этим именем;").arg(name);
}
// The order of the titles is the order of the columns, so a table's rows must supply their nine
// values in the same order. Adding or moving a title means changing the rows too.
QStringList RegisterColumns() {
    return {QStringLiteral("Пульт"),    QStringLiteral("Последний раз"), QStringLiteral("Где"),
            QStringLiteral("Прошивка"), QStringLiteral("Годовые планы"), QStringLiteral("Файлов"),
            QStringLiteral("Свободно"), QStringLiteral("Линия"),         QStringLiteral("Копия")};
}
QString RegisterNone() {
    return QStringLiteral("—");
}
QString RegisterNoIdentifier() {
    return QStringLiteral("(без идентификатора)");
}
QString RegisterPlanNotStored(int number) {
    return QStringLiteral("№%1 (нет файла)").arg(number);
}
QString RegisterFirmware(const QString& name, const QString& shortSha) {
    return QStringLiteral("%1 (%2)").arg(name, shortSha);
}
// For a program whose writing was begun and not finished: the name is that of the intended image,
// which the panel may hold only in part.
QString RegisterFirmwareUnfinished(const QString& name) {
    return QStringLiteral("не дописана: %1").arg(name);
}
QString RegisterFirmwareUnknown() {
    return QStringLiteral("неизвестна");
}
// A share of 87 on a poor line gives «87 %, плохая», on a good one «87 %». The caller judges what
// is poor; no threshold is kept here.
QString RegisterLine(std::optional<int> percent, bool poor) {
    const QString speed = percent ? QStringLiteral("%1 %").arg(*percent) : QStringLiteral("—");
    // The remark is added even when the share is unknown, giving «—, плохая», because poor is a
    // separate judgement from the share.
    return poor ? speed + QStringLiteral(", плохая") : speed;
}
QString RegisterReading() {
    return QStringLiteral("чтение пульта");
}
// The dots after the sum show that it is just its beginning; the caller passes it already
// shortened.
QString RegisterImage(const QString& name, qint64 size, const QString& shortSha) {
    return QStringLiteral("«%1» (%2 байт, SHA-256 %3…)").arg(name, QString::number(size), shortSha);
}
QString RegisterUploaded(const QString& names) {
    return QStringLiteral("(%1)").arg(names);
}
// Shows the key next to the identifier because panels can be asked for by either, as the help for
// "panels show" says.
QString HistoryHeading(const QString& identifier, const QString& key, int records) {
    return QStringLiteral("Пульт «%1» (ключ реестра «%2»), записей: %3")
        .arg(identifier, key, QString::number(records));
}
// The History lines give the former value, an arrow and the present one. They have no indent of
// their own, so the place that prints them decides on it; the Diff lines bring theirs along.
QString HistoryIdentifier(const QString& was, const QString& now) {
    return QStringLiteral("идентификатор модема: «%1» → «%2»;").arg(was, now);
}
QString HistoryCorrection(int was, int now) {
    return QStringLiteral("коррекция точности хода: %1 → %2 ppm;").arg(was).arg(now);
}
QString HistoryTimeZoneOffset(int was, int now) {
    return QStringLiteral("смещение часового пояса: %1 → %2 минут;").arg(was).arg(now);
}
QString HistoryDaylightSaving(const QString& was, const QString& now) {
    return QStringLiteral("переход на летнее время: «%1» → «%2»;").arg(was, now);
}
QString HistoryPlan(int which, const QString& was, const QString& now) {
    return QStringLiteral("годовой план %1: %2 → %3;").arg(QString::number(which), was, now);
}
QString HistoryFileRemoved(const QString& name, int number) {
    return QStringLiteral("убран файл «%1» (был № %2);").arg(name, QString::number(number));
}
QString HistoryFileAdded(const QString& name, int number, const QString& shape) {
    return QStringLiteral("добавлен файл «%1» (№ %2, %3);").arg(name, QString::number(number), shape);
}
QString HistoryFileChanged(const QString& name, const QString& was, const QString& now) {
    return QStringLiteral("файл «%1»: %2 → %3;").arg(name, was, now);
}
QString HistoryFree(int was, int now) {
    return QStringLiteral("свободно: %1 → %2 байт;").arg(was).arg(now);
}
// The first record has nothing before it to be compared with, so its line gives the state itself
// in place of a change.
QString HistoryFirstState(int files, int freeBytes) {
    return QStringLiteral("первая запись: файлов %1, свободно %2 байт;").arg(files).arg(freeBytes);
}
QString HistoryUnchanged() {
    return QStringLiteral("без изменений;");
}
QString HistoryBackup(const QString& path) {
    return QStringLiteral("резервная копия: %1").arg(path);
}
QString RegisterPageTitle() {
    return QStringLiteral("Реестр пультов");
}
// Also explains how the page is used, so the sentence must match what the page does: sorting by a
// click on a column's title and links from a panel to its history.
QString RegisterPageMade(const QString& when, int panels) {
    return QStringLiteral(
               "Составлен %1; пультов: %2. Щелчок по заголовку столбца сортирует таблицу, щелчок по "
               "пульту ведёт к его истории.")
        .arg(when, QString::number(panels));
}
QString RegisterPageFilter() {
    return QStringLiteral("Найти в таблице…");
}
QString RegisterPageHistories() {
    return QStringLiteral("История пультов");
}
QString CliPanelsCommands() {
    return QStringLiteral(
        "  panels                      реестр пультов: строка на пульт (последний раз, где, прошивка,\n"
        "                              годовые планы, файлы, свободно, линия, последняя копия)\n"
        "  panels show ПУЛЬТ           история пульта (идентификатор или ключ реестра): каждое\n"
        "                              изменение как отличие от записи перед ним\n");
}
QString CliPanelsOptions() {
    return QStringLiteral(
        "  --csv            для panels: таблица CSV на stdout\n"
        "  --html ФАЙЛ      для panels: страница HTML для отдела (таблица и история каждого пульта)\n"
        "  --since ДАТА     для panels: только пульты (и записи), что видны с ДАТЫ (ГГГГ-ММ-ДД\n"
        "                   или ГГГГ-ММ-ДДTЧЧ:ММ)\n");
}
QString PanelsOptionOnly(const QString& option) {
    return QStringLiteral("%1 бывает только у команды panels").arg(option);
}
QString PanelsFormsTogether() {
    return QStringLiteral("panels: --json, --csv и --html - выберите что-то одно");
}
QString PanelsTakesNoPort() {
    return QStringLiteral("panels читает реестр, а не пульт: --port, --yes, --keep-plans, --force и ключи "
                          "служебных команд к ней не относятся");
}
QString PanelsBadDate(const QString& text) {
    return QStringLiteral("--since: «%1» не дата (ГГГГ-ММ-ДД или ГГГГ-ММ-ДДTЧЧ:ММ)").arg(text);
}
QString PanelsShowNeedsName() {
    return QStringLiteral("panels show: не задан пульт");
}
QString PanelsExtraOperand(const QString& operand) {
    return QStringLiteral("panels: лишний аргумент «%1»").arg(operand);
}
QString PanelsNotFound(const QString& name) {
    return QStringLiteral("В реестре нет пульта «%1».").arg(name);
}
QString PanelsNone() {
    return QStringLiteral("В реестре нет пультов.");
}
QString PanelsPageWritten(const QString& path, int panels) {
    return QStringLiteral("Страница реестра записана: %1 (пультов: %2)").arg(path, QString::number(panels));
}
QString PanelsPageNotWritten(const QString& path, const QString& why) {
    return QStringLiteral("Страница реестра не записана: %1: %2").arg(path, why);
}
// Says in brackets that the work with the panel is not affected, so that a failed entry in the
// register is not taken for a failed operation.
QString RegisterNotWritten(const QString& reason) {
    return QStringLiteral("Реестр пультов не записан (работа с пультом не затронута): %1").arg(reason);
}
QString DataFolderMenu() {
    return QStringLiteral("Папка реестра и резервных копий…");
}
QString DataFolderTitle() {
    return QStringLiteral("Папка реестра пультов и резервных копий");
}
QString DataFolderChosen(const QString& folder) {
    return QStringLiteral("Реестр пультов и резервные копии: %1").arg(folder);
}
QString RegisterMenu() {
    return QStringLiteral("Реестр пультов…");
}
QString RegisterFilterHint() {
    return QStringLiteral("Отбор: начните вводить идентификатор, порт, прошивку…");
}
QString RegisterExportCsv() {
    return QStringLiteral("Экспорт CSV…");
}
QString RegisterExportHtml() {
    return QStringLiteral("Экспорт HTML…");
}
QString RegisterExported(const QString& path) {
    return QStringLiteral("Реестр записан: %1").arg(path);
}
QString RegisterNotExported(const QString& path, const QString& why) {
    return QStringLiteral("Реестр не записан: %1: %2").arg(path, why);
}
QString RegisterCloseButton() {
    return QStringLiteral("Закрыть");
}
QString RestoreWithFilesOnly() {
    return QStringLiteral("--with-files относится только к команде restore.");
}
// States the order as well as the number: the files go first and the constants after them, because
// the annual plans in the constants point at files that have to be there.
QString RestoreFilesToPut(int count) {
    return QStringLiteral("Будут возвращены файлы: %1, затем константы.").arg(count);
}
QString RestoreFilesPut(const QString& port, int count) {
    return QStringLiteral("%1: файлы копии загружены обратно: %2").arg(port).arg(count);
}
QString RestoreFileNotReadable(const QString& name) {
    return QStringLiteral("Файл «%1» не возвращён: его содержимое в реестре повреждено или недоступно.")
        .arg(name);
}
QString RestoreWithFilesBox() {
    return QStringLiteral("и недостающие файлы из реестра");
}
// The register dialog's compare and restore.
QString RegisterRecordLabel() {
    return QStringLiteral("Запись:");
}
QString RegisterRecordItem(const QString& when, const QString& what) {
    return QStringLiteral("%1 — %2").arg(when, what);
}
QString RegisterCompareButton() {
    return QStringLiteral("Сравнить с пультом");
}
QString RegisterRestoreButton() {
    return QStringLiteral("Восстановить пульт");
}
QString RegisterNoRecord() {
    return QStringLiteral("Выберите пульт и его запись в реестре.");
}
QString RegisterRecordWithoutState() {
    return QStringLiteral("В этой записи нет прочитанного состояния пульта.");
}
QString RegisterNoPanelRead() {
    return QStringLiteral("Пульт не прочитан: подключите его и обновите данные (F5).");
}
// Made to follow the word «копия» or «копии»: it starts in the genitive, so
// RegisterRestoreQuestion reads «...константы из копии реестра «A-17» от 12:40?». RestoreStarted
// and CompareDialogTitle accept it in place of a path in the same way.
QString RegisterCopyName(const QString& identifier, const QString& when) {
    return QStringLiteral("реестра «%1» от %2").arg(identifier, when);
}
QString RegisterRestoreQuestion(const QString& copy) {
    return QStringLiteral("Записать в подключенный пульт константы из копии %1?").arg(copy);
}
// Asks before a partial restore. The question holds just the number and sends the user to the log
// for the names, which keeps the box small however many files there are.
QString RestoreGapsQuestion(int count) {
    return QStringLiteral("Не вернутся в пульт файлов: %1 (перечислены в журнале). Восстановить остальное?")
        .arg(count);
}
// refusal is a whole sentence, such as RestorePlanFileMissing returns, and stands on a line of its
// own above the offer. Agreeing restores the other constants and leaves the plans as the panel has
// them now.
QString RestoreWithoutPlansQuestion(const QString& refusal) {
    return QStringLiteral("%1\nВосстановить константы, оставив годовые планы такими, как в пульте сейчас?")
        .arg(refusal);
}
// Assures the user that declining came before any write, so it suits only a refusal given at that
// point.
QString RestoreDeclined() {
    return QStringLiteral("Восстановление отменено: в пульт ничего не записано.");
}
} // namespace Texts
