// The wording of the texts declared beside it.
#include "texts/workshop_texts.h"

#include <QHash>

namespace Texts {

QString PlanNotJson(const QString& path, qint64 offset) {
    return QStringLiteral("%1: не план мастерской (ошибка JSON в позиции %2)").arg(path).arg(offset);
}
// For a field the plan may have but whose value is wrong; a name the plan does not know is
// reported by PlanKeyUnknown().
QString PlanFieldBad(const QString& field) {
    return QStringLiteral("план: поле «%1» неверно").arg(field);
}
QString PlanKeyUnknown(const QString& key) {
    return QStringLiteral("план: неизвестное поле «%1»").arg(key);
}
// Each arg() call fills the lowest marker left, so the order of the calls matters: 2 identifiers
// for 3 units give "идентификаторов 2, а пультов 3".
QString PlanIdentifiersTooFew(int given, int units) {
    return QStringLiteral("план: идентификаторов %1, а пультов %2").arg(given).arg(units);
}
// The braces are plain text to arg(), which replaces only a percent sign with a number, so {n} and
// {n:03} reach the user literally.
QString PlanIdentifierPatternBad(const QString& pattern) {
    return QStringLiteral("план: в шаблоне идентификатора «%1» допустимы только {n} и {n:03}").arg(pattern);
}
// The plan's number goes in first and the name last, so a percent sign in a file name is never
// taken for a marker.
QString WorkshopPlanFileMissing(int plan, const QString& name) {
    return QStringLiteral("годовой план %1: файла «%2» нет в пульте").arg(plan).arg(name);
}
QString WorkshopRunName() {
    return QStringLiteral("план мастерской");
}
// A clause without a capital or full stop, fit to stand as a reason in
// WorkshopUnitFailedBecause(); WorkshopCheckDifferent() is the short form that names the check
// itself.
QString WorkshopCheckDiffers() {
    return QStringLiteral("пульт после записи отличается от плана");
}
// A new sentence follows the reason directly, so why must bring its own full stop: "COM3: Нет
// ответа. Повтор с начала."
QString WorkshopRetry(const QString& port, const QString& why) {
    return QStringLiteral("%1: %2 Повтор с начала.").arg(port, why);
}
// Translates the words that WorkshopStepName() returns, so the keys must match them letter for
// letter.
QString WorkshopStepCaption(const QString& step) {
    // Built once, on the first call, and only read afterwards.
    static const QHash<QString, QString> captions{
        {QStringLiteral("read"), QStringLiteral("чтение")},
        {QStringLiteral("backup"), QStringLiteral("резервная копия")},
        {QStringLiteral("verify"), QStringLiteral("сравнение прошивки")},
        {QStringLiteral("firmware"), QStringLiteral("прошивка")},
        {QStringLiteral("files"), QStringLiteral("файлы")},
        {QStringLiteral("constants"), QStringLiteral("константы")},
        {QStringLiteral("check"), QStringLiteral("проверка")},
    };
    // A word without an entry is returned unchanged, so a step added without a caption shows its
    // English word instead of an empty text.
    return captions.value(step, step);
}
// Ends in a colon and a space, ready for the unit's result to be appended: "COM3: " without an
// identifier, "COM3 (17): " with one.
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
// An empty reason falls back to the plain text, which avoids a line ending in a bare colon. The
// opening words are spelled in both functions and should stay alike.
QString WorkshopUnitFailedBecause(const QString& why) {
    return why.isEmpty() ? WorkshopUnitFailed() : QStringLiteral("не выполнено: %1").arg(why);
}
QString WorkshopDryRun() {
    return QStringLiteral("пробный прогон, ничего не записано");
}
QString WorkshopAttempts(int attempts) {
    return QStringLiteral("попыток: %1").arg(attempts);
}
QString WorkshopBackup(const QString& path) {
    return QStringLiteral("копия: %1").arg(path);
}
QString WorkshopFirmwareWritten() {
    return QStringLiteral("прошивка записана");
}
QString WorkshopFirmwareMatched() {
    return QStringLiteral("прошивка совпадает, не записывалась");
}
// The address is printed in decimal without a prefix: 4096 appears as "4096", not as a hexadecimal
// number.
QString WorkshopFirmwareWouldWrite(int offset) {
    return QStringLiteral("прошивка будет записана (расхождение по адресу %1)").arg(offset);
}
// The verb form says that no write was attempted, whereas WorkshopFirmwareFailed() reports one
// that may have begun.
QString WorkshopFirmwareNotWritten() {
    return QStringLiteral("прошивка не записывалась");
}
// The write pass may have run before the failure: the panel may hold part of the new program.
QString WorkshopFirmwareFailed() {
    return QStringLiteral("прошивка не удалась, программа пульта может быть записана не полностью");
}
// Names are joined by a comma and a space; an empty list leaves nothing after the colon.
QString WorkshopFilesUploaded(const QStringList& names) {
    return QStringLiteral("добавлены файлы: %1").arg(names.join(QStringLiteral(", ")));
}
QString WorkshopFilesWouldUpload(const QStringList& names) {
    return QStringLiteral("будут добавлены файлы: %1").arg(names.join(QStringLiteral(", ")));
}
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
// Says that writing was not attempted; WorkshopConstantsFailed() differs only in the verb form and
// says that the constants did not get written.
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
QString WorkshopNoIdentifierLeft() {
    return QStringLiteral("в списке идентификаторов плана не осталось свободного: остальные носят пульты "
                          "реестра или других портов");
}
QString WorkshopSkipped(const QString& why) {
    return QStringLiteral("пропущен: %1").arg(why);
}
// Worded to follow the colon of WorkshopSkipped(), hence the small first letter and no full stop.
QString WorkshopSkippedDone() {
    return QStringLiteral("по реестру уже готов, файлы и константы как в плане");
}
// The second value stands right after "подтверждена", so it must be a phrase that can follow that
// verb. Both go in by one call, which leaves percent signs in an image's name untouched.
QString WorkshopSkippedDoneWithImage(const QString& image, const QString& confirmed) {
    return QStringLiteral(
               "по реестру уже готов: прошивка «%1» подтверждена %2, файлы и константы как в плане")
        .arg(image, confirmed);
}
QString WorkshopSummaryDone(int done, int total) {
    return QStringLiteral("готово %1 из %2").arg(done).arg(total);
}
QString WorkshopSummaryFailed(const QStringList& ports) {
    return QStringLiteral("не выполнено: %1").arg(ports.join(QStringLiteral(", ")));
}
// Nothing follows the command, not even a full stop, so it can be copied to the end of the line as
// it is.
QString WorkshopSummaryRetry(const QString& command) {
    return QStringLiteral("повторить: %1").arg(command);
}
// The two leading spaces indent the line as an item of a list, as in the other change lines. The
// quotes keep an empty identifier visible: «» → «17».
QString ChangeIdentifier(const QString& from, const QString& to) {
    return QStringLiteral("  идентификатор модема: «%1» → «%2»").arg(from, to);
}
// Numbers keep their minus sign and get no plus: -5 and 12 give "-5 → 12 ppm".
QString ChangeCorrection(int from, int to) {
    return QStringLiteral("  коррекция точности хода: %1 → %2 ppm").arg(from).arg(to);
}
QString ChangeTimeZoneOffset(int from, int to) {
    return QStringLiteral("  смещение часового пояса: %1 → %2 минут").arg(from).arg(to);
}
QString ChangeDaylightSaving(const QString& from, const QString& to) {
    return QStringLiteral("  переход на летнее время: «%1» → «%2»").arg(from, to);
}
// The number is filled in before the two values, which then go in together, so neither value is
// searched for markers. They stand unquoted, so any quotes have to come with them.
QString ChangePlan(int plan, const QString& from, const QString& to) {
    return QStringLiteral("  годовой план %1: %2 → %3").arg(plan).arg(from, to);
}
QString ChangeAddFile(const QString& name) {
    return QStringLiteral("  добавить файл «%1»").arg(name);
}
// The text only reports that the file is extra; it does not announce a removal.
QString ChangeRemoveFile(const QString& name) {
    return QStringLiteral("  лишний файл «%1»").arg(name);
}
// Speaks of type and size only, so it makes no statement about the file's contents.
QString ChangeFileDiffers(const QString& name) {
    return QStringLiteral("  файл «%1» другого типа или размера").arg(name);
}

} // namespace Texts
