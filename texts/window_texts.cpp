// The wording of the texts declared beside it.
#include "texts/window_texts.h"

namespace Texts {

QString AutoBackupMenu() {
    return QStringLiteral("Резервная копия перед записью");
}
// Ends in the one-character ellipsis that marks a menu item leading to a dialog; SaveCopyTitle()
// is the same wording without it.
QString SaveCopyMenu() {
    return QStringLiteral("Сохранить копию пульта…");
}
QString CompareCopyMenu() {
    return QStringLiteral("Сравнить с копией…");
}
// The pattern in brackets is what a Qt file dialog filters by, so only the words before it can be
// reworded freely.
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
// The reason goes in as given and no full stop follows it, so any closing punctuation has to come
// with why.
QString CompareNotDone(const QString& why) {
    return QStringLiteral("Пульт не сравнён с копией: %1").arg(why);
}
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
// The number stands after a colon, so the Russian noun needs no plural form to agree with it: 3
// gives "Очередь команд: 3.". The words before it repeat QueueCounterCaption() and must change
// together with it.
QString QueueCounter(int commands) {
    return QStringLiteral("Очередь команд: %1.").arg(commands);
}
QString ConstantsCaption() {
    return QStringLiteral("Константы");
}
QString PpmUnit() {
    return QStringLiteral("ppm.");
}
QString MinutesUnit() {
    return QStringLiteral("минут.");
}
QString FileSystemCaption() {
    return QStringLiteral("Файловая система");
}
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
// The ampersand marks the access key in Qt: Alt+Y presses the button, and the sign itself is not
// drawn.
QString YesButton() {
    return QStringLiteral("&Yes");
}
QString NoButton() {
    return QStringLiteral("&No");
}
QString ExitQuestion() {
    return QStringLiteral("Вы правда хотите выйти?");
}
// Puts the warning on a line of its own and takes the second line from ExitQuestion(), so the
// question reads the same with and without a running job.
QString ExitCutsJob(const QString& job) {
    return QStringLiteral("Идет операция «%1»: выход прервет ее.\n").arg(job) + ExitQuestion();
}
QString FlashWarning() {
    // Line feed, then carriage return, between the two sentences, as the panel's engineers know the text.
    return QStringLiteral("Все данные в пульте будут утеряны!\n\rПодтвердите операцию");
}
// Keeps the same line feed and carriage return order as FlashWarning(), so both warnings break
// their lines alike.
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
QString LoadingSettings() {
    return QStringLiteral("Загрузка конфигурации...");
}
// The two leading spaces and the semicolon make it read as a list item under a heading line such
// as LoadingSettings().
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
QString SettingsNotWritten(const QString& file) {
    return QStringLiteral("Не удалось записать настройки в файл %1.").arg(file);
}
// Only the first letter changes, so names inside the clause keep their case: "порт COM3 занят"
// becomes "Порт COM3 занят.". The clause must come without its own full stop, since one is added
// regardless.
QString Sentence(const QString& clause) {
    QString s = clause;
    // s[0] needs a character to exist; an empty clause skips this step and comes out as a lone
    // full stop.
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s + QLatin1Char('.');
}
QString JobStatus(const QString& job, const QString& text) {
    // The job's name starts the line; a name is written in small letters everywhere else.
    QString name = job;
    // An empty name has no letter to raise; the line then starts with the colon.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    // Both values go in through one arg() call, which does not search inserted text for markers,
    // so a percent sign in text, such as the one JobPhase() passes, stays as it is.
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
// Builds only the part after the colon and leaves the job's name to JobStatus(). "прошивка",
// "запись" and 45 give "Прошивка: запись 45 %"; without a percentage the line is "Прошивка:
// запись...".
QString JobPhase(const QString& job, const QString& phase, std::optional<int> percent) {
    // The test asks whether a percentage is present, not whether it is above zero, so 0 is shown
    // as "0 %". The last percent sign has no digit after it, so arg() leaves it alone.
    return JobStatus(job, percent ? QStringLiteral("%1 %2 %").arg(phase).arg(*percent)
                                  : phase + QStringLiteral("..."));
}
// Borrows the capital letter from Sentence() and drops the full stop it adds: "прошивка" becomes
// "Прошивка.", then "Прошивка", then "Прошивка...". The 1 in chopped() relies on Sentence() ending
// in exactly one character of its own.
QString JobUnderWay(const QString& job) {
    return Sentence(job).chopped(1) + QStringLiteral("...");
}
QString JobCutShort(const QString& job, const QString& state) {
    return QStringLiteral("Операция «%1» не завершена: %2.").arg(job, state);
}
// CancelledByUser() supplies the middle of the sentence, so its wording must keep agreeing with
// the feminine "Операция" here as well as standing alone.
QString JobCancelled(const QString& job, const QString& state) {
    return QStringLiteral("Операция «%1» %2: %3.").arg(job, CancelledByUser(), state);
}
QString CancelledByUser() {
    return QStringLiteral("прервана по вашей команде");
}
QString CancelJobHint() {
    return QStringLiteral("Прервать операцию (Esc)");
}
// The menu path repeats the captions of MenuSettings() and MenuLink(); renaming either of them
// means changing this text too.
QString NoPortChosen() {
    return QStringLiteral("Порт связи не выбран: выберите его в меню Настройка → Связь.");
}
QString NoSuchDevice(const QString& device) {
    return QStringLiteral("Такого устройства нет: %1").arg(device);
}
// One "yes" answers for two actions, cancelling the job and opening the settings, and the second
// line names both.
QString ProbeCutsJob(const QString& job) {
    return QStringLiteral("Идет операция «%1»: поиск портов для настройки связи прервет ее.\n"
                          "Прервать операцию и открыть настройку связи?")
        .arg(job);
}
// Each doubt gets its own line as given, with no capital or full stop added, unlike
// UploadQuestion(). A blank line sets the closing question apart from the list.
QString ConstantsQuestion(const QStringList& doubts) {
    return QStringLiteral("Проверьте константы перед записью:\n") + doubts.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nЗаписать их все равно?");
}
// Quotes the caption of MenuRefresh(), so the two have to stay the same word.
QString ConstantsNotRead() {
    return QStringLiteral(
        "Константы не записаны: константы этого пульта еще не прочитаны, нажмите «Обновить»!");
}
QString PlansFollowMenu() {
    return QStringLiteral("Годовые планы следуют за своими файлами");
}
QString FirmwareImageLine(const QString& label) {
    return QStringLiteral("Образ прошивки: %1.").arg(label);
}
// Takes the doubt as a clause in small letters without a full stop, and makes it a sentence
// followed by a blank line and the question.
QString FirmwareQuestion(const QString& doubt) {
    QString text = doubt;
    text[0] = text[0].toUpper();
    return text + QStringLiteral(".\n\nЗаписать его в пульт как прошивку?");
}
// Turns each doubt into a sentence on its own line: "a" and "b" become "A.", "B.", a blank line
// and the question.
QString UploadQuestion(const QStringList& doubts) {
    // The parameter is const, so the capitals are set in a copy; the caller's list keeps its small
    // letters.
    QStringList lines = doubts;
    for (QString& line : lines)
        line[0] = line[0].toUpper();
    // The separator ends every line but the last, whose full stop comes from the closing text.
    return lines.join(QStringLiteral(".\n")) + QStringLiteral(".\n\nДобавить файл все равно?");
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
// Path and reason are filled in by one call. With two chained calls, a path containing "%2" would
// receive the reason in its middle.
QString RegisterNotExported(const QString& path, const QString& why) {
    return QStringLiteral("Реестр не записан: %1: %2").arg(path, why);
}
QString RestoreFilesToPut(int count) {
    return QStringLiteral("Будут возвращены файлы: %1, затем константы.").arg(count);
}
// Starts with "и" in a small letter, so it reads as the continuation of a restore caption and not
// as a text of its own.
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
// Phrased to follow the word for a copy: put into RegisterRestoreQuestion() it reads "из копии
// реестра «…» от …". It therefore begins in the genitive and has no capital letter.
QString RegisterCopyName(const QString& identifier, const QString& when) {
    return QStringLiteral("реестра «%1» от %2").arg(identifier, when);
}
QString RegisterRestoreQuestion(const QString& copy) {
    return QStringLiteral("Записать в подключенный пульт константы из копии %1?").arg(copy);
}
// The text sends the reader to the log for the names, so the files must be listed there before
// this question is shown.
QString RestoreGapsQuestion(int count) {
    return QStringLiteral("Не вернутся в пульт файлов: %1 (перечислены в журнале). Восстановить остальное?")
        .arg(count);
}
// The refusal fills the first line unchanged, so it has to arrive as a finished sentence with its
// own capital and full stop.
QString RestoreWithoutPlansQuestion(const QString& refusal) {
    return QStringLiteral("%1\nВосстановить константы, оставив годовые планы такими, как в пульте сейчас?")
        .arg(refusal);
}
// Promises that nothing was written, which holds only while the restore has not begun its first
// write.
QString RestoreDeclined() {
    return QStringLiteral("Восстановление отменено: в пульт ничего не записано.");
}

} // namespace Texts
