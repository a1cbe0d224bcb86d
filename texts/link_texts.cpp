// The wording of the texts declared beside it.
#include "texts/link_texts.h"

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
// The name is joined by concatenation rather than arg, so it goes in exactly as given, percent
// signs included.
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
// The two leading spaces and the closing semicolon make this an item of a list, read between the
// heading of SearchingPorts and the closing line of SearchDone.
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
// The first number is what the panel already holds, the second what was to be added: 250 and 10
// would make 260, over the 255 that the wording states. That limit is spelled out in the text, so
// it has to change together with the check that leads here.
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
// Builds one sentence out of a path and a reason that is a message in its own right.
// UploadTooLarge turns into "Файл "x" не добавлен: файл слишком большой!". The exclamation mark is
// added here, so the reason should come without one, as the three Upload reasons below do.
QString FileRefused(const QString& path, const QString& reason) {
    // The reason is a status-bar message, which starts with a capital.
    QString tail = reason;
    // An empty string has no first character to write to, so the lower-casing is skipped for an
    // empty reason.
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
// The description of the file now in place is filled in last, after the number, so percent signs
// in it are not taken for markers.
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
// Reports where a plan points after the files have moved. The new index and the new name go
// together: when the name is present the index is read without a check, so the caller must give
// both. The index counts from 0 and the text from 1, so plan 1 with index 2, "b.YP1" and the old
// "a.YP1" reads "файл №3 «b.YP1» (прежде «a.YP1»)".
QString PlanMoved(int plan, const std::optional<QString>& was, std::optional<int> nowIndex,
                  const std::optional<QString>& now) {
    // The old target is either a quoted name or the words for no file, so both sentences below can
    // put it after "прежде" unchanged.
    const QString before = was ? QStringLiteral("«%1»").arg(*was) : QStringLiteral("ни на один файл");
    // The name and the old target are filled in by one final call, so a percent sign in either
    // file name stays as it is.
    if (now)
        return QStringLiteral("Годовой план %1 теперь указывает на файл №%2 «%3» (прежде %4)!")
            .arg(plan)
            .arg(*nowIndex + 1)
            .arg(*now, before);
    return QStringLiteral("Годовой план %1 теперь не указывает ни на один файл (прежде %2)!")
        .arg(plan)
        .arg(before);
}
// Chooses among three outcomes. No name means the plan points at nothing, and the index is
// ignored. A name with a negative index means that file is not in the panel. Otherwise the index,
// counted from 0, is shown plus 1, so 0 reads as №1.
QString PlanRepointed(int plan, const std::optional<QString>& name, int index) {
    // This test has to come first, because both later branches read the name without checking it.
    if (!name)
        return QStringLiteral("Годовой план %1 теперь не указывает ни на один файл.").arg(plan);
    if (index < 0)
        return QStringLiteral("Годовой план %1 больше не указывает ни на один файл: «%2» в пульте нет.")
            .arg(plan)
            .arg(*name);
    return QStringLiteral("Годовой план %1 снова указывает на «%2» (файл №%3).")
        .arg(plan)
        .arg(*name)
        .arg(index + 1);
}
QString VerifyStarted() {
    return QStringLiteral("Идет проверка основной программы...");
}
// The offset is printed in decimal, with no hexadecimal form or prefix, as it also is in
// VerifyMismatchAdvice.
QString ImageDiffers(int offset) {
    return QStringLiteral("Прошивка в пульте отличается, первое расхождение по адресу %1!").arg(offset);
}

// The panel found comes first and the expected one second. Both are plain strings, so swapping
// them would compile and reverse the meaning.
QString OtherPanel(const QString& found, const QString& expected) {
    return QStringLiteral("к порту подключен другой пульт: «%1», а не «%2»").arg(found, expected);
}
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
// All three strings are filled in by one call, since the line may already carry identifiers or
// paths with percent signs. The last part follows a colon, where lower-case fragments such as
// those of UploadSoFar or FileMayBeRemoved fit.
QString OtherPanelAfterChanges(const QString& line, const QString& expected, const QString& changes) {
    return QStringLiteral("%1; пульт «%2»: %3").arg(line, expected, changes);
}
// InterruptedFlash returns this same text, so a change of wording here shows in both places.
QString FirmwareMayBePartial() {
    return QStringLiteral("прошивка могла быть записана не полностью: повторите прошивку");
}
// Tells what an upload has left on the panel: first the files written in full, then the one that
// may be cut short. Files "a" and "b" with partial "c" give "записаны файлы: a, b; файл «c» мог
// быть записан не полностью".
QString UploadSoFar(const QStringList& written, const std::optional<QString>& partial) {
    QString text = written.isEmpty()
                       ? QStringLiteral("ни один файл не записан полностью")
                       : QStringLiteral("записаны файлы: %1").arg(written.join(QStringLiteral(", ")));
    // The partial file is independent of the list above: it is added even when no file was
    // completed, and left out when there is none to name.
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
// The port still in use comes first, the one the refused operation was meant for second.
QString PortHeld(const QString& held, const QString& asked) {
    return QStringLiteral("Порт %1 занят до конца текущей команды: операция для порта %2 не выполнена!")
        .arg(held, asked);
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

// This and the next two reasons start with a capital and carry no end mark, so they can stand
// alone or pass through FileRefused, which lowers the first letter and adds the mark.
// FirmwareTooLarge has its own mark and would end up with two.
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
// Shows the code in hexadecimal, with only the digits raised to capitals and the "h" left small:
// 26 gives "1Ah". Code 0 gives "0h", which UploadTypeUnknown quotes word for word, so the two
// wordings have to change together.
QString FileTypeUnknown(int code) {
    return QStringLiteral("Неизвестный тип %1h").arg(QString::number(code, 16).toUpper());
}

// The order matters to code that looks up an entry by position: index 0 is no daylight saving,
// index 1 the standard switch.
QStringList DaylightSavingNames() {
    return {QStringLiteral("Нет"), QStringLiteral("Есть (стандартный)")};
}

// The job names from here to JobSaveConstants are lower-case noun phrases with no end mark, so
// that they can be set into a sentence.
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
// The state for an interruption that left the panel unchanged. Like the other Interrupted texts it
// has no final stop, which EndingWithState would add.
QString InterruptedUntouched() {
    return QStringLiteral("пульт не изменен");
}
QString InterruptedFlash() {
    return FirmwareMayBePartial();
}
// The Interrupted texts for uploads, removals, erasing and constants also tell the user how to
// check the panel, with a command of the command line. Shorter forms such as FileMayBeRemoved only
// state what may have happened.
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

// Names every file that may be incomplete and then gives the advice. The list needs at least one
// path: an empty one would take the plural form with nothing between the words.
QString UploadMayBePartial(const QStringList& paths) {
    QStringList quoted;
    // Each path is quoted before joining, so a comma or space inside a name cannot be mistaken for
    // the separator.
    for (const QString& path : paths)
        quoted << QStringLiteral("«%1»").arg(path);
    // Exactly one path takes the singular sentence, any other count the plural. Both have a single
    // marker, so the same arg call serves either, and the advice is appended after it.
    return (paths.size() == 1 ? QStringLiteral("файл %1 мог быть записан не полностью")
                              : QStringLiteral("файлы %1 могли быть записаны не полностью"))
               .arg(quoted.join(QStringLiteral(", "))) +
           QStringLiteral(": обновите список файлов, удалите неполный и повторите добавление");
}
QString VerifyMismatchAdvice(int offset) {
    return QStringLiteral("первое расхождение по адресу %1: повторите прошивку").arg(offset);
}
// Adds the dash and the final stop itself, so both parts should come without an end mark:
// "прошивка" with InterruptedUntouched gives "прошивка — пульт не изменен."
QString EndingWithState(const QString& line, const QString& state) {
    return QStringLiteral("%1 — %2.").arg(line, state);
}

// The character comes as a string rather than a QChar, so one that takes two UTF-16 units can
// still be shown whole.
QString IdentifierCharacter(const QString& character) {
    return QStringLiteral("идентификатор модема: символ «%1» не передается в кодировке Windows-1251")
        .arg(character);
}
QString IdentifierTooLong(int maximum, int given) {
    return QStringLiteral("идентификатор модема: не более %1 символов (задано %2)").arg(maximum).arg(given);
}
// The value is wider than the bounds, so input too large for an int is still reported as it was
// given. The field is a lower-case name such as FieldCorrection returns, and it opens the message.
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
QString PlanFileNotRead(int plan, int number) {
    return QStringLiteral("годовой план %1: сведения о файле №%2 не прочитаны").arg(plan).arg(number);
}
// The file name and the type name are filled in together by the last call, so percent signs in the
// file name are kept. The type is worded as the FileType texts word it, for example "Программа".
QString PlanNotAnnual(int plan, int number, const QString& name, const QString& typeName) {
    return QStringLiteral("годовой план %1: файл №%2 «%3» - не годовой план (%4)")
        .arg(plan)
        .arg(number)
        .arg(name, typeName);
}
// Shows the offset both in minutes and as a UTC time. The limits in the text are -12 and +14 hours
// in minutes, so the two forms have to be kept in step.
QString TimeZoneUnlikely(qint64 minutes) {
    // Hours and minutes are taken from the magnitude and the sign is printed apart. Dividing a
    // negative value directly would leave a minus on the remainder too, and would lose the sign of
    // the hours below one hour. So -750 gives 12 and 30, shown as "UTC-12:30".
    const qint64 hours = (minutes < 0 ? -minutes : minutes) / 60;
    const qint64 rest = (minutes < 0 ? -minutes : minutes) % 60;
    // Hours and minutes are padded with zeros to two digits, so 845 reads "UTC+14:05" and not
    // "UTC+14:5".
    return QStringLiteral("смещение часового пояса %1 минут (UTC%2%3:%4) - такого часового пояса нет "
                          "(от UTC-12:00 до UTC+14:00, от -720 до 840 минут)")
        .arg(minutes)
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

QString ImageEmpty(const QString& path) {
    return QStringLiteral("Файл «%1» пуст - это не прошивка: в пульт ничего не передано!").arg(path);
}
// A fragment with no end mark, unlike ImageEmpty, which is a full sentence saying that nothing was
// sent.
QString ImageNotMts(const QString& path) {
    return QStringLiteral("файл «%1» не похож на прошивку: имя прошивки оканчивается на .mts").arg(path);
}
// The hash text is printed as received; any shortening is up to the caller.
QString ImageLabel(const QString& name, qint64 bytes, const QString& sha256Head) {
    return QStringLiteral("%1, %2 байт, SHA-256 %3").arg(name).arg(bytes).arg(sha256Head);
}
// The match the message claims rests on name, type and size, not on the contents, so a file edited
// without a change of size would still fit it.
QString UploadStoredAlready(const QString& path, int number) {
    return QStringLiteral("файл «%1» уже есть в пульте (№%2: то же имя, тип и размер)").arg(path).arg(number);
}
// The list of extensions is part of the wording, so a newly supported type has to be added here as
// well.
QString UploadTypeUnknown(const QString& path) {
    return QStringLiteral("тип файла «%1» не известен пульту (.YP1, .T2S, .K0, .K1, .KTS): он будет "
                          "записан как «Неизвестный тип 0h»")
        .arg(path);
}

} // namespace Texts
