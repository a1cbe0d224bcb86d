// The wording of the texts declared beside it.
#include "texts/cli_texts.h"

namespace Texts {

// Builds the Russian wording of the command line's help, errors, progress and results; the
// functions keep no state and only return strings, so printing and line ends of single messages
// are left to the caller. The help comes in blocks that end with a line break and can be joined as
// they are: CliUsageHead, the command blocks, CliOptions with the other option blocks, then
// CliExitCodes. Some short texts are tails that begin with "; " or two blanks and are meant to
// follow another text. Limits and command names are mostly written out in the wording, so they
// must be kept in step with what the program accepts.
QString PortAppeared(const QString& label, const QString& name) {
    return label == name ? QStringLiteral("+ %1").arg(name) : QStringLiteral("+ %1  %2").arg(label, name);
}
// With label and name both "COM3" the line is "- COM3"; when they differ both are shown, two
// blanks apart. PortAppeared has the same layout, so the two kinds of line differ by their sign
// alone.
QString PortDisappeared(const QString& label, const QString& name) {
    return label == name ? QStringLiteral("- %1").arg(name) : QStringLiteral("- %1  %2").arg(label, name);
}
QString WatchingPorts() {
    return QStringLiteral("Слежение за портами: подключайте и отключайте адаптеры (Ctrl+C - выход).");
}
// Descriptions in the command blocks start after 30 characters, and continuation lines are
// indented by as many blanks. A new entry must keep this or the joined help loses its column.
QString CliPortsCommand() {
    return QStringLiteral(
        "  ports                       порты, которые удаётся открыть (COM1..COM16 и USB-адаптеры,\n"
        "                              или порты, заданные --port): что это за адаптер и имя,\n"
        "                              под которым его найти (/dev/serial/by-id/...)\n"
        "  ports --watch               строка на каждый подключённый (+) и отключённый (-) порт,\n"
        "                              сначала те, что уже есть; до Ctrl+C\n");
}
// Has no heading of its own, so it belongs below CliOptions, which prints "Ключи:". Option
// descriptions start after 19 characters.
QString CliWatchOption() {
    return QStringLiteral("  --watch          для ports: следить за подключением и отключением портов\n");
}
QString WatchOnlyWithPorts() {
    return QStringLiteral("--watch бывает только у команды ports");
}
QString WatchTakesNoPort() {
    return QStringLiteral("ports --watch следит за всеми портами: --port не нужен");
}

// For diff, code 1 means that panel and profile differ, while the general list in CliExitCodes
// gives 1 as a failed operation. A change to the codes has to keep both texts true.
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
// "  -o, --output ФАЙЛ" already fills the 19 characters before the description column, so its
// description moves to the next line.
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
// The option is shown as passed in: "-o" gives "после -o нужно имя файла". The wording asks for a
// file name, so it suits options whose value is a file; CliPortNameMissing is its counterpart for
// ports.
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
// One file name cannot hold the copies of several panels, so the text offers both ways out: a
// single --port, or no -o and the backup folder.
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
// Path and reason go in through one arg call, which does not look for placeholders in inserted
// text. A path such as "a%2.log" therefore comes out unchanged.
QString TraceNotWritten(const QString& path, const QString& why) {
    return QStringLiteral("файл трассы %1 не создаётся: %2").arg(path, why);
}
QString PortHeading(const QString& port) {
    return QStringLiteral("Порт %1").arg(port);
}
QString ProfileSaved(const QString& port, const QString& identifier, const QString& path) {
    return QStringLiteral("%1: копия пульта «%2» записана в %3").arg(port, identifier, path);
}
// Claims both the write and the check, so it is true only after the constants have been read back
// and compared.
QString ConstantsRestored(const QString& port, const QString& path) {
    return QStringLiteral("%1: константы восстановлены из %2 и проверены").arg(port, path);
}
QString ImageMatches(const QString& port, const QString& imageLabel) {
    return QStringLiteral("%1: совпадает (%2)").arg(port, imageLabel);
}
QString SkipDoneOnlyWithRun() {
    return QStringLiteral("--skip-done бывает только у команды run");
}
// The signal takes %2 and the state %3, unlike the parameter order. The template adds the full
// stop, so state comes without one. The two signal names match codes 130 and 143 in CliExitCodes.
QString JobInterrupted(const QString& job, const QString& state, bool terminated) {
    return QStringLiteral("Операция «%1» прервана (%2): %3.")
        .arg(job, terminated ? QStringLiteral("SIGTERM") : QStringLiteral("Ctrl+C"), state);
}
// The two leading blanks set it off from the text before it on the same line, as in CliRate and
// CliTimeLeft.
QString CliWaitingShort() {
    return QStringLiteral("  ожидание модема…");
}
// This hint and the two after it begin with "; " and continue an error message, which must
// therefore not end with a full stop.
QString PlanForceHint() {
    return QStringLiteral("; записать все равно: --force");
}
QString ImageForceHint() {
    return QStringLiteral("; если это все же прошивка: --force");
}
QString UploadForceHint() {
    return QStringLiteral("; добавить все равно: --force");
}

// Ends with the heading "Команды:", so a command block has to follow directly.
QString CliUsageHead() {
    return QStringLiteral("Использование: ostrand-cli [--port ИМЯ]... [--json] [--quiet] [--verbose] КОМАНДА "
                          "[АРГУМЕНТЫ]\n"
                          "Командная строка конфигуратора GPS-модемов.\n"
                          "\n"
                          "Команды:\n");
}
// "constants set КЛЮЧ=ЗНАЧЕНИЕ..." is wider than the 30-character column, so its description
// starts on the next line. The usual time zone range of -720..840 minutes is UTC-12 to UTC+14;
// with --force it widens to what a signed 16-bit number holds.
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
// Opens with a blank line and the heading "Ключи:", so it comes before the option blocks that have
// no heading.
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
QString CliExitCodes() {
    return QStringLiteral(
        "\n"
        "Коды завершения: 0 успешно; 1 операция не удалась; 2 ошибка в аргументах;\n"
        "3 порт не открывается; 4 модем молчит; 130 прервано Ctrl+C; 143 прервано SIGTERM.\n");
}
// The error is joined on rather than passed through arg, so percent signs in it are untouched.
// "flash: не задан файл прошивки" becomes "flash: не задан файл прошивки (справка: ostrand-cli
// --help)".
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
// For two different names that lead to one device, such as a /dev/serial/by-id link and the
// /dev/ttyUSB0 behind it. CliPortTwice covers the same name given twice.
QString CliPortsOneDevice(const QString& first, const QString& second) {
    return QStringLiteral("порт указан дважды: %1 и %2 — одно и то же устройство").arg(first, second);
}
QString CliUnknownOption(const QString& option) {
    return QStringLiteral("неизвестный ключ «%1»").arg(option);
}
// The command names are listed by hand; a new command needs adding here as well as in its help
// block.
QString CliNoCommand() {
    return QStringLiteral(
        "не задана команда (ports, info, flash, upload, remove, erase, constants set, backup, "
        "diff, restore, verify, run, panels)");
}
QString CliConstantsSetExpected() {
    return QStringLiteral("ожидается «constants set КЛЮЧ=ЗНАЧЕНИЕ...»");
}
// Here "set" was given but nothing after it; CliConstantsSetExpected instead shows the whole
// expected form.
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
// These commands correspond to the cases described for --force in CliOptions and
// CliServiceCommands' neighbours, so a command that gains the option has to be added to this list.
QString CliForceOnly() {
    return QStringLiteral("--force бывает только у команд constants set, flash, verify, upload и run");
}
// The operand is quoted as typed, since it may not be a number at all: "0" with a maximum of 255
// gives "remove: «0» не номер файла (1..255)".
QString CliNotFileNumber(const QString& text, int maximum) {
    return QStringLiteral("remove: «%1» не номер файла (1..%2)").arg(text).arg(maximum);
}
// Without --port the port chosen in the configurator's window is used, so the text names both
// remedies, including the menu path there.
QString CliNoPortStored() {
    return QStringLiteral("порт не задан: укажите --port ИМЯ или выберите порт в окне конфигуратора "
                          "(Настройка → Связь)");
}
QString CliNotInteger(const QString& key, const QString& text) {
    return QStringLiteral("%1: «%2» не целое число").arg(key, text);
}
// Unlike CliNotFileNumber, the upper limit is part of the wording. The word none is the accepted
// way to say that no plan file is set.
QString CliNotPlanNumber(const QString& key, const QString& text) {
    return QStringLiteral("%1: «%2» не номер файла (1..255) и не none").arg(key, text);
}
QString CliAssignmentExpected(const QString& text) {
    return QStringLiteral("constants set: ожидается КЛЮЧ=ЗНАЧЕНИЕ, задано «%1»").arg(text);
}
// The permitted keys arrive as one finished string, so this wording does not change when a key is
// added.
QString CliUnknownKey(const QString& key, const QString& keys) {
    return QStringLiteral("constants set: неизвестный ключ «%1» (допустимы: %2)").arg(key, keys);
}
QString CliKeyTwice(const QString& key) {
    return QStringLiteral("constants set: ключ «%1» задан дважды").arg(key);
}
// For a proper number beyond the files present, as 9 with three files: "файла №9 нет в пульте
// (файлов: 3)". Text that is no valid number gets CliNotFileNumber.
QString CliNoSuchFile(int number, int files) {
    return QStringLiteral("файла №%1 нет в пульте (файлов: %2)").arg(number).arg(files);
}
// Lower case and without a full stop, to stand inside a longer error line; CliConstantsUnread says
// the same as a sentence of its own.
QString CliConstantsNotRead() {
    return QStringLiteral("константы не прочитаны из модема");
}
// Made to be passed as freeTail to CliUploaded, CliRemoved and CliErased. It brings its own "; ",
// so those templates put nothing between the file count and the tail.
QString CliFreeTail(int bytes) {
    return QStringLiteral("; свободно %1 байт").arg(bytes);
}
QString CliFlashed(const QString& port, const QString& imageLabel) {
    return QStringLiteral("%1: прошивка записана и проверена (%2)").arg(port, imageLabel);
}
// Counts stand after a colon, which spares the Russian plural forms. For COM3, 2 added, 5 files
// and CliFreeTail(1024) the result is "COM3: добавлено файлов: 2; в пульте файлов: 5; свободно
// 1024 байт"; with an empty tail the line ends after the 5.
QString CliUploaded(const QString& port, int added, int files, const QString& freeTail) {
    return QStringLiteral("%1: добавлено файлов: %2; в пульте файлов: %3%4")
        .arg(port)
        .arg(added)
        .arg(files)
        .arg(freeTail);
}
// The file numbers come as ready text because there may be several. Port and numbers take %1 and
// %2 together, then each further arg fills the lowest placeholder left: files %3, the tail %4.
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
// Seconds are padded to two digits and minutes are not: 3 and 7 give "осталось 3:07". There is no
// hours field, so 75 minutes read "75:00". The caller must have split off whole minutes, as
// seconds above 59 would be printed as they are.
QString CliTimeLeft(qint64 minutes, qint64 seconds) {
    return QStringLiteral("  осталось %1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}
// The long form explains what to check, power and cable; CliWaitingShort is the brief one for a
// line that already has other text.
QString CliWaitingForModem(const QString& port) {
    return QStringLiteral(
               "%1: ожидание модема: порт открыт, но модем его не опрашивает (проверьте питание пульта "
               "и кабель)...")
        .arg(port);
}
QString CliPanelsCommands() {
    return QStringLiteral(
        "  panels                      реестр пультов: строка на пульт (последний раз, где, прошивка,\n"
        "                              годовые планы, файлы, свободно, линия, последняя копия)\n"
        "  panels show ПУЛЬТ           история пульта (идентификатор или ключ реестра): каждое\n"
        "                              изменение как отличие от записи перед ним\n");
}
// Continues the option list without a heading. The two date forms are repeated in PanelsBadDate
// and must stay the same in both.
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
// The three options each choose a form of output for the same register, so the text asks for one
// of them.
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
// The count is turned into a string so that both values fit one arg call; a "%2" inside the path
// is then not taken for the placeholder of the count.
QString PanelsPageWritten(const QString& path, int panels) {
    return QStringLiteral("Страница реестра записана: %1 (пультов: %2)").arg(path, QString::number(panels));
}
QString PanelsPageNotWritten(const QString& path, const QString& why) {
    return QStringLiteral("Страница реестра не записана: %1: %2").arg(path, why);
}
QString RestoreWithFilesOnly() {
    return QStringLiteral("--with-files относится только к команде restore.");
}
QString RestoreFilesPut(const QString& port, int count) {
    return QStringLiteral("%1: файлы копии загружены обратно: %2").arg(port).arg(count);
}

} // namespace Texts
