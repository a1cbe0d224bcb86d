// The wording of the texts declared beside it.
#include "texts/service_texts.h"

#include <cerrno>

namespace Texts {

// Words the messages about files, panel profiles, backups and line quality, and turns system error
// codes into sentences. Small texts are made to be nested in larger ones: a reason from
// SystemError can close CannotOpenFile, and a plan described by DiffPlanFile can fill one side of
// DiffPlan. What keeps the results readable is punctuation, since some outer texts add the full
// stop and others expect it from the inner one. No state is kept between calls.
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

// The three ProfileMissing texts say that no profile was made, so they suit a caller that gives up
// on the first unread part and not one that saves a partial profile.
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
// Adds the full stop itself. The fragments below, such as ProfileNotJson, start in lower case and
// have none: offset 12 gives "Профиль пульта повреждён: ошибка JSON в позиции 12."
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
// Opens the list whose items are the indented Diff lines ending in semicolons; DiffNone is the
// complete answer when there are none.
QString DiffHeading() {
    return QStringLiteral("Отличия пульта от профиля:");
}
// The panel's value comes first and the profile's second throughout the comparison lines. The two
// have the same type, so the compiler will not notice a swap.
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
// The number is filled in before the two texts, and those go in together, so a marker-like "%3"
// inside a file name is left alone. With PlanNone on the profile side, plan 1 might read "годовой
// план 1: в пульте файл 3 «a», в профиле нет;".
QString DiffPlan(int which, const QString& panel, const QString& profile) {
    return QStringLiteral("  годовой план %1: в пульте %2, в профиле %3;").arg(which).arg(panel, profile);
}
QString PlanNone() {
    return QStringLiteral("нет");
}
// The number goes in first: if the name went first, a "%1" inside it could be replaced by the
// number.
QString DiffPlanFile(int number, const QString& name) {
    return QStringLiteral("файл %1 «%2»").arg(number).arg(name);
}
QString DiffPlanNotStored(int number) {
    return QStringLiteral("файл %1 (такого файла нет)").arg(number);
}
// The number is the file's place in the profile, as the panel has no such file; DiffFileExtra
// prints the place in the panel.
QString DiffFileMissing(const QString& name, int number) {
    return QStringLiteral("  файла «%1» (в профиле № %2) нет в пульте;").arg(name, QString::number(number));
}
QString DiffFileExtra(const QString& name, int number) {
    return QStringLiteral("  файла «%1» (в пульте № %2) нет в профиле;").arg(name, QString::number(number));
}
QString DiffFileChanged(const QString& name, const QString& panel, const QString& profile) {
    return QStringLiteral("  файл «%1»: в пульте %2, в профиле %3;").arg(name, panel, profile);
}
// Makes the "type, size" text that fits either side of DiffFileChanged; the size arrives with its
// unit already attached.
QString DiffFileShape(const QString& typeName, const QString& sizeText) {
    return QStringLiteral("%1, %2").arg(typeName, sizeText);
}

// Path first, then the reason, which supplies the full stop, as BackupFolderNotMade does.
QString BackupNotWritten(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(path, reason);
}
QString BackupFolderNotMade() {
    return QStringLiteral("папку не удаётся создать.");
}

QString ProfileFileBad(const QString& path, const QString& why) {
    return QStringLiteral("%1: %2").arg(path, why);
}
QString ProfileNotWritten(const QString& path, const QString& why) {
    return QStringLiteral("Не удается записать файл \"%1\". %2").arg(path, why);
}

QString LineSummary(qint64 sent, qint64 received, qint64 elapsedMs, std::optional<int> percent,
                    qint64 resends, qint64 checksumFailures, qint64 skipped, qint64 stalePolls,
                    qint64 storeChecks, qint64 barriers) {
    // No percentage means there was no exchange to measure; only this phrase changes, and the
    // counters are still printed.
    const QString speed =
        percent ? QStringLiteral("%1 % предела линии").arg(*percent) : QStringLiteral("обмена не было");
    // Each arg call fills the lowest-numbered marker left, so the calls must follow the order of
    // the markers. Qt reads up to two digits, which keeps "%10" apart from "%1". The inserted
    // speed text holds a "%" followed by a space, so later calls do not take it for a marker.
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
QString LineField(std::optional<int> percent, bool fullSpeed, qint64 resends, qint64 checksumFailures) {
    // This test has to come first, because the value is read below. It also hides the counters:
    // without a percentage they are not shown even when they are not zero.
    if (!percent)
        return QStringLiteral("Линия: обмена не было");
    // A share above 100 % only means the line was a simulated one; the user needs to know it was not slow.
    const QString speed = fullSpeed ? QStringLiteral("скорость полная")
                                    : QStringLiteral("скорость %1 % от возможной").arg(*percent);
    // One non-zero counter is enough to print both: 85 %, 2 resends and 0 bad frames give
    // "скорость 85 % от возможной; повторов 2, искаженных кадров 0".
    if (resends == 0 && checksumFailures == 0)
        return QStringLiteral("Линия: %1, без сбоев").arg(speed);
    return QStringLiteral("Линия: %1; повторов %2, искаженных кадров %3")
        .arg(speed)
        .arg(resends)
        .arg(checksumFailures);
}

// Maps an errno value to a full sentence ending in a full stop, ready to be the reason in
// CannotOpenFile. The code is passed in, so the caller should save errno before another call can
// overwrite it.
QString SystemError(int code) {
    switch (code) {
    case ENOENT:
        return FileNotFound();
    // Codes that call for the same action from the user share one text, here and in the pairs
    // below.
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
    // The first is the limit of the process, the second that of the whole system; the text covers
    // both.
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
    default:
        // An unlisted code keeps its number so that it can still be looked up; 0 also ends here
        // and would read as error 0.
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
// Names no cause, as does FileReadFailed, so SystemError says more whenever an error code is at
// hand.
QString FileOpenFailed() {
    return QStringLiteral("Файл не открывается.");
}
QString FileReadFailed() {
    return QStringLiteral("Файл не читается.");
}

// The panel register.
QString FileNotWrittenBecause(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(path, reason);
}
// Lower case with its own full stop, which lets it follow the path and colon of
// FileNotWrittenBecause.
QString NoFreeFileName() {
    return QStringLiteral("все имена заняты.");
}

} // namespace Texts
