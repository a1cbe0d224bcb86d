// The wording of the texts declared beside it.
#include "texts/front_texts.h"

namespace Texts {

// A lower-case fragment with no final stop, unlike BackupWritten or PanelsNone, so it can stand
// inside a longer line. It joins the three possible gaps with "или" and so does not tell which of
// them was met.
QString PanelReadIncomplete() {
    return QStringLiteral(
        "пульт прочитан не полностью: не прочитаны все файлы, свободное место или константы");
}

QString BackupWritten(const QString& path) {
    return QStringLiteral("Резервная копия пульта записана: %1").arg(path);
}
QString CopyNotSaved(const QString& why) {
    return QStringLiteral("Копия пульта не сохранена: %1").arg(why);
}
QString IdentifierLabel() {
    return QStringLiteral("Идентификатор модема:");
}
QString CorrectionLabel() {
    return QStringLiteral("Коррекция точности хода:");
}
QString TimeZoneLabel() {
    return QStringLiteral("Смещение часового пояса:");
}
QString DaylightLabel() {
    return QStringLiteral("Переход на летнее время:");
}
// The plan number is printed as given, so the caller passes the number the user should see: 1
// gives "Годовой план 1:".
QString PlanLabel(int plan) {
    return QStringLiteral("Годовой план %1:").arg(plan);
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
// Both values go in through one arg call, which fills the markers in a single pass. With two
// chained calls, a "%2" inside the key would be taken for the second marker.
QString SettingWrongType(const QString& key, const QString& file) {
    return QStringLiteral("Неверный тип данных параметра \"%1\" в файле настроек %2: ожидается строка.")
        .arg(key, file);
}
QString ConstantsNotSaved(const QString& why) {
    return QStringLiteral("Константы не записаны (%1)!").arg(why);
}
// The number is shown unchanged, so a caller holding an index from 0 must add 1 first. The wording
// is a fragment with no final stop.
QString PlanFileMissing(int number) {
    return QStringLiteral("файл №%1 (в пульте его нет)").arg(number);
}
// The count stands after a colon, so the noun before it keeps one form whatever the number is.
QString RegisterSkipped(int count) {
    return QStringLiteral("Реестр: пропущено файлов, которые не читаются как записи: %1 (какие и почему - "
                          "ostrand-cli -v panels).")
        .arg(count);
}
QString PanelsNone() {
    return QStringLiteral("В реестре нет пультов.");
}
QString RestoreFileNotReadable(const QString& name) {
    return QStringLiteral("Файл «%1» не возвращён: его содержимое в реестре повреждено или недоступно.")
        .arg(name);
}

} // namespace Texts
