// The wording of the texts declared beside it.
#include "texts/register_texts.h"

namespace Texts {

// Supplies the Russian wording for the panel register: refusals of a record, lines about files a
// restore leaves out, table cells, history lines and page captions. The functions only format what
// they are given and keep no state; choosing the line, comparing old with new values and
// shortening hashes are left to the caller. Lines that belong to a list end in a semicolon, while
// complete messages end in a full stop or in a reason passed in.
QString RestorePlanFileMissing(int plan, const QString& name) {
    return QStringLiteral("Константы не восстановлены: файла «%1» годового плана %2 нет в пульте.")
        .arg(name)
        .arg(plan);
}
QString RecordNotARecord() {
    return QStringLiteral("Это не запись реестра пультов.");
}
// The version found in the record comes first, the one the program knows second; both are plain
// numbers, so swapped arguments would compile and mislead.
QString RecordVersionUnsupported(int found, int known) {
    return QStringLiteral("Запись реестра версии %1 не читается: программа знает версию %2.")
        .arg(found)
        .arg(known);
}
// The full stop is added here, so the detail has to be a fragment without one.
QString RecordDamaged(const QString& detail) {
    return QStringLiteral("Запись реестра повреждена: %1.").arg(detail);
}
// Prints the limit, not the size of the file at hand; ContentTooLarge does the reverse.
QString RecordTooLarge(qint64 maximum) {
    return QStringLiteral("Файл больше %1 байт: это не запись реестра.").arg(maximum);
}
QString RecordNameForeign() {
    return QStringLiteral("Имя файла не имя записи реестра.");
}
QString RecordNameDisagrees() {
    return QStringLiteral("Имя файла не сходится с записью в нём.");
}
QString RecordWithoutPanel() {
    return QStringLiteral("Запись реестра не сделана: неизвестно, какой это пульт.");
}
// No full stop follows the reason, so the reason has to bring its own.
QString RegisterIndexFailed(const QString& reason) {
    return QStringLiteral("Указатель реестра пультов недоступен: %1").arg(reason);
}
QString RegisterNoSqlite() {
    return QStringLiteral("Указатель реестра пультов недоступен: нет драйвера SQLite для Qt (пакет "
                          "libqt6sql6-sqlite).");
}
// Starts in lower case because it reads as the tail of a longer message.
QString ContentTooLarge(qint64 size) {
    return QStringLiteral("файл в %1 байт слишком велик для хранения.").arg(size);
}
// The RestoreFile lines share a two-space indent and a closing semicolon so that they stack as
// items of one list; a new reason should keep that shape.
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
// The size is turned into text first because the arg overload that fills several markers at once
// takes strings. Filling both at once also keeps a "%2" inside a file name from being taken for a
// marker.
QString RestoreFileNoRoom(const QString& name, int size) {
    return QStringLiteral("  файл «%1» (%2 б.) не восстанавливается: в пульте для него нет места;")
        .arg(name, QString::number(size));
}
QString RestoreFileOtherVersion(const QString& name) {
    return QStringLiteral("  файл «%1» не восстанавливается: в пульте другой файл с этим именем;").arg(name);
}
// Nine headings, tied to their columns by position alone: inserting or moving one shifts the
// meaning of those after it, so whatever fills the rows must change with it.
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
// The number is printed as received, with no shift between counting from 0 and from 1.
QString RegisterPlanNotStored(int number) {
    return QStringLiteral("№%1 (нет файла)").arg(number);
}
QString RegisterFirmware(const QString& name, const QString& shortSha) {
    return QStringLiteral("%1 (%2)").arg(name, shortSha);
}
QString RegisterFirmwareUnfinished(const QString& name) {
    return QStringLiteral("не дописана: %1").arg(name);
}
QString RegisterFirmwareUnknown() {
    return QStringLiteral("неизвестна");
}
QString RegisterLine(std::optional<int> percent, bool poor) {
    // No percentage gives a dash, the same sign RegisterNone returns, which differs from a
    // measured 0 %. The second "%" in the pattern is followed by no digit, so arg leaves it in
    // place.
    const QString speed = percent ? QStringLiteral("%1 %").arg(*percent) : QStringLiteral("—");
    // The mark does not depend on the percentage: 42 with poor set gives "42 %, плохая", and no
    // value with poor set gives "—, плохая".
    return poor ? speed + QStringLiteral(", плохая") : speed;
}
// The ellipsis tells the reader that the hash is cut, but nothing is cut here: the caller passes
// the short form.
QString RegisterImage(const QString& name, qint64 size, const QString& shortSha) {
    return QStringLiteral("«%1» (%2 байт, SHA-256 %3…)").arg(name, QString::number(size), shortSha);
}
QString RegisterUploaded(const QString& names) {
    return QStringLiteral("(%1)").arg(names);
}
QString HistoryHeading(const QString& identifier, const QString& key, int records) {
    return QStringLiteral("Пульт «%1» (ключ реестра «%2»), записей: %3")
        .arg(identifier, key, QString::number(records));
}
// Old value first, new value second, as in the other change lines. One arg call fills both, so an
// identifier that contains "%2" is shown unchanged.
QString HistoryIdentifier(const QString& was, const QString& now) {
    return QStringLiteral("идентификатор модема: «%1» → «%2»;").arg(was, now);
}
// Chained arg calls are enough here, since a formatted number cannot contain a marker: 3 and -2
// give "3 → -2 ppm".
QString HistoryCorrection(int was, int now) {
    return QStringLiteral("коррекция точности хода: %1 → %2 ppm;").arg(was).arg(now);
}
QString HistoryTimeZoneOffset(int was, int now) {
    return QStringLiteral("смещение часового пояса: %1 → %2 минут;").arg(was).arg(now);
}
QString HistoryDaylightSaving(const QString& was, const QString& now) {
    return QStringLiteral("переход на летнее время: «%1» → «%2»;").arg(was, now);
}
// Both sides arrive as finished text, so a plan that names no file must already have been put into
// words by the caller.
QString HistoryPlan(int which, const QString& was, const QString& now) {
    return QStringLiteral("годовой план %1: %2 → %3;").arg(QString::number(which), was, now);
}
QString HistoryFileRemoved(const QString& name, int number) {
    return QStringLiteral("убран файл «%1» (был № %2);").arg(name, QString::number(number));
}
// The number and shape describe the file after the change, whereas HistoryFileRemoved prints the
// number the file had before it.
QString HistoryFileAdded(const QString& name, int number, const QString& shape) {
    return QStringLiteral("добавлен файл «%1» (№ %2, %3);").arg(name, QString::number(number), shape);
}
QString HistoryFileChanged(const QString& name, const QString& was, const QString& now) {
    return QStringLiteral("файл «%1»: %2 → %3;").arg(name, was, now);
}
QString HistoryFree(int was, int now) {
    return QStringLiteral("свободно: %1 → %2 байт;").arg(was).arg(now);
}
// Gives totals instead of a "was → now" pair, because a first record has nothing to be compared
// with.
QString HistoryFirstState(int files, int freeBytes) {
    return QStringLiteral("первая запись: файлов %1, свободно %2 байт;").arg(files).arg(freeBytes);
}
QString HistoryUnchanged() {
    return QStringLiteral("без изменений;");
}
// Unlike the change lines this one has no closing semicolon, so nothing sticks to the path when it
// is copied.
QString HistoryBackup(const QString& path) {
    return QStringLiteral("резервная копия: %1").arg(path);
}
QString RegisterPageTitle() {
    return QStringLiteral("Реестр пультов");
}
// The text promises that a click on a heading sorts the table and a click on a panel leads to its
// history, so the page has to keep both behaviours or this wording must change.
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
// States that work with the panel was not affected, so it fits only where a failed register write
// leaves the panel job's own result standing.
QString RegisterNotWritten(const QString& reason) {
    return QStringLiteral("Реестр пультов не записан (работа с пультом не затронута): %1").arg(reason);
}

} // namespace Texts
