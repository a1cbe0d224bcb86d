// The owner of every user-visible text: log lines, status-bar messages, captions and the command line's
// messages. Code that shows a text asks for it here by meaning; nothing else spells one out. Texts that
// the panel's engineers know by heart keep their exact wording (byte for byte, including odd letters).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Texts {

// Link control and the port probe.
QString RestartNeeded(); // "Необходим перезапуск программы!"
QString
OpeningPort(); // "Открытие портa связи:" (the Latin a is deliberate: logs and scripts match the bytes)
QString PortCannotOpen(); // "Порт связи не может быть открыт."
QString PortOpened(const QString& name);
QString ClosingPort();
QString PortClosed();
QString LinkEstablished();
QString SearchingPorts();
QString PortFound(const QString& name);
QString SearchDone();

// The ways a job ends.
QString Done();         // "Операция успешно завершена."
QString QueueCleared(); // "Очередь команд очищена!"
QString VerifyFailed();
QString ModemSilent(); // "Модем не подключен!"
QString NoAnswer();
QString StoreMismatch();
QString BadCommandLength(int length);

// Jobs that meet each other, refuse, or find the panel changed.
QString JobWaits(); // a job asked while another runs
QString WaitingCancelled(int count);
QString Interrupted();
QString StoreFull(int count, int adding);
QString NoRoom(const QString& path, int need, int free);
QString FileRefused(const QString& path, const QString& reason);
QString FirmwareRefused();
QString FileNotTaken(const QString& path);
QString NoSuchFile(int number);
QString FileChanged(int number, const QString& nowThere);
QString FileUnknown(int number);
QString CountUnknown();
QString FreeSpaceUnknown();
QString VerifyStarted();
QString BackupReading();
QString BackupFailed(const QString& why);
// An annual plan that names another file than before the job (index 0-based; nullopt name: no file).
QString PlanMoved(int plan, const std::optional<QString>& was, std::optional<int> nowIndex,
                  const std::optional<QString>& now);
// Pointed back at file `index` by its name, or at none (index -1) when it named none or its file is gone.
QString PlanRepointed(int plan, const std::optional<QString>& name, int index);
QString ImageDiffers(int offset);

// A job that finds another panel on its port than the one it was asked for.
QString OtherPanel(const QString& found, const QString& expected); // "к порту подключен другой пульт: ..."
QString PanelFilesDiffer(const QString& identifier);
QString PanelConstantsDiffer(const QString& identifier);
QString PanelNotConfirmed();
// A reading the modem's polls stopped in the middle of, again and again: it may mix two panels.
QString ReadingAcrossGaps();
// The line above, and what the job may already have changed on the panel it was asked for.
QString OtherPanelAfterChanges(const QString& line, const QString& expected, const QString& changes);
QString FirmwareMayBePartial(); // "прошивка могла быть записана не полностью: повторите прошивку"
QString UploadSoFar(const QStringList& written, const std::optional<QString>& partial);
QString FileMayBeRemoved();
QString FilesMayBeErased();
QString ConstantsMayBeWritten();
QString PortHeld(const QString& held, const QString& asked);

// A command's or a workshop unit's panel: its reading did not complete, so no change can be asked for it.
QString PanelReadIncomplete();

// Job starts.
QString RefreshStarted(); // "Запрос текущего состояния..."
QString FlashStarted();   // "Идет прошивка основной программы..."
QString UploadStarted();  // "Добавление файла..."
QString EraseStarted();   // "Удаление файлов..."

// Refusals that go to the status bar.
QString UploadTooLarge(); // "Файл слишком большой"
QString UploadNameTooLong();
QString UploadOrganisationDamaged();
QString FirmwareTooLarge(); // "Файл слишком большой!"

// The file list.
QString FileSize(int bytes);     // "%d б."
QString FreeSpaceRow(int bytes); // "Свободно - %d байт"
QString FileTypeLumira();
QString FileTypeYearPlan();
QString FileTypeOrganisation();
QString FileTypeProgram();
QString FileTypeUnknown(int code); // "Неизвестный тип %Xh"

// The daylight-saving chooser's items, by the value the modem stores.
QStringList DaylightSavingNames();

// Files the user chose.
QString CannotOpenFile(const QString& path, const QString& reason);
QString CannotReadFile(const QString& path, const QString& reason);
QString IsDirectory();
QString NotRegularFile();
QString FileLargerThan(qint64 bytes); // "Файл больше %1 байт."

// The serial port's own failures (the program shows them in its own words instead).
QString PortAlreadyOpen();
QString PortCannotBeOpened();
QString NotComPort();
QString BadPortSettings();

// Ports and adapters.
QString AdapterLabel(const QString& description, const QString& serial,
                     const QString& kernelName); // "FTDI FT232R USB UART (A10K3Z) — ttyUSB0"
QString UsbIds(const QString& vendorId, const QString& productId); // "USB 0403:6001"
QString AdapterNotConnected(const QString& adapter); // "Адаптер не подключен: ..."
QString PortAppeared(const QString& label, const QString& name); // a line of `ports --watch`
QString PortDisappeared(const QString& label, const QString& name);
QString WatchingPorts();
QString CliPortsCommand(); // the `ports` lines of the command line's usage
QString CliWatchOption();
QString WatchOnlyWithPorts();
QString WatchTakesNoPort();

// Service tools.
// Why a port did not open, and what usually helps.
QString PortNotFound(const QString& device);
QString PortNoPermission(const QString& device);
QString PortBusy(const QString& device);
QString PortBusyBy(const QString& device, const QString& program, qint64 pid);
QString PortNotSerial(const QString& device);
QString PortRefused(const QString& device);
QString RemedyPortNotFound();
QString RemedyPortPermission(); // the dialout group
QString RemedyPortBusy();
QString RemedyPortBusyBy(const QString& program, qint64 pid);
QString RemedyPortNotSerial();
QString RemedyPortRefused();
// Panel profiles: a panel not read in full, and files that are no profile of this program.
QString ProfileMissingConstants();
QString ProfileMissingFreeSpace();
QString ProfileMissingFile(int number);
QString ProfileNotAProfile();
QString ProfileVersionUnsupported(int found, int known);
QString ProfileDamaged(const QString& detail);
QString ProfileNotJson(qint64 offset);
QString ProfileFieldBad(const QString& field);
QString ProfilePlanNameWrong(const QString& field);
// A panel compared with a profile.
QString DiffNone();
QString DiffHeading();
QString DiffIdentifier(const QString& panel, const QString& profile);
QString DiffCorrection(int panel, int profile);
QString DiffTimeZoneOffset(int panel, int profile);
QString DiffDaylightSaving(const QString& panel, const QString& profile);
QString DiffPlan(int which, const QString& panel, const QString& profile);
QString DiffPlanNone();
QString DiffPlanFile(int number, const QString& name);
QString DiffPlanNotStored(int number);
QString DiffFileMissing(const QString& name, int number);
QString DiffFileExtra(const QString& name, int number);
QString DiffFileChanged(const QString& name, const QString& panel, const QString& profile);
QString DiffFileShape(const QString& typeName, const QString& sizeText);
// Backups.
// Why a backup was not written: the file or folder and the system's reason; the job's line puts it in its
// sentence (BackupFailed).
QString BackupNotWritten(const QString& path, const QString& reason);
QString BackupFolderNotMade();

// Automatic backups and the window's copies of a panel.
QString BackupWritten(const QString& path); // "Резервная копия пульта записана: ..."
QString AutoBackupMenu();
QString SaveCopyMenu();    // "Сохранить копию пульта…"
QString CompareCopyMenu(); // "Сравнить с копией…"
QString CopyFileFilter();
QString SaveCopyTitle();
QString CompareCopyTitle();
QString CopyReading();
QString CopySaved(const QString& path);
QString CopyNotSaved(const QString& why);
QString CompareNotDone(const QString& why);
QString CompareDialogTitle(const QString& path);
QString RestoreButton();
QString CloseButton();
QString RestoreStarted(const QString& path);
QString RestorePlanFileMissing(int plan, const QString& name);
// Profile files.
QString ProfileFileBad(const QString& path, const QString& why);
QString ProfileNotWritten(const QString& path, const QString& why);
// The line's quality.
QString LineSummary(qint64 sent, qint64 received, qint64 elapsedMs, std::optional<int> percent,
                    qint64 resends, qint64 checksumFailures, qint64 skipped, qint64 stalePolls,
                    qint64 storeChecks, qint64 barriers);
// The status bar's short form: the speed in words (full, or the share of the possible) and the troubles.
QString LineField(std::optional<int> percent, bool fullSpeed, qint64 resends, qint64 checksumFailures);
// The command line's service tools.
QString CliServiceCommands(); // their lines of the usage
QString CliServiceOptions();
QString OptionNeedsValue(const QString& option);
QString ServiceOperandMissing(const QString& command);
QString RestoreNeedsYes();
QString OutputOnlyWithBackup();
QString OutputWithSeveralPorts();
QString DryRunOnlyWithRun();
QString PortsTakesNoServiceOption();
QString TraceNotWritten(const QString& path, const QString& why);
QString PortHeading(const QString& port); // "Порт /dev/ttyUSB0"
QString ProfileSaved(const QString& port, const QString& identifier, const QString& path);
QString ConstantsRestored(const QString& port, const QString& path);
QString ImageMatches(const QString& port, const QString& imageLabel); // "...: совпадает (...)"
// Workshop plans and runs.
QString PlanNotJson(const QString& path, qint64 offset);
QString PlanFieldBad(const QString& field);
QString PlanKeyUnknown(const QString& key);
QString PlanIdentifiersTooFew(int given, int units);
QString PlanIdentifierPatternBad(const QString& pattern);
QString WorkshopPlanFileMissing(int plan, const QString& name);
QString WorkshopPlanFileNumberMissing(int plan, int number, int files);
QString WorkshopCheckDiffers();
QString WorkshopRunName(); // "план мастерской", as an interrupted job is named
QString WorkshopRetry(const QString& port, const QString& why);
QString WorkshopStepCaption(const QString& step); // "read" -> "чтение", ...
QString WorkshopUnitHeading(const QString& port, const QString& identifier);
QString WorkshopUnitDone();
QString WorkshopUnitFailed();
QString WorkshopUnitFailedBecause(const QString& why);
QString WorkshopDryRun();
QString WorkshopAttempts(int attempts);
QString WorkshopBackup(const QString& path);
QString WorkshopFirmwareWritten();
QString WorkshopFirmwareMatched();
QString WorkshopFirmwareWouldWrite(int offset);
QString WorkshopFirmwareNotWritten();
QString WorkshopFirmwareFailed();
QString WorkshopFilesUploaded(const QStringList& names);
QString WorkshopFilesWouldUpload(const QStringList& names);
QString WorkshopFilesRemoved(const QStringList& names);
QString WorkshopConstantsWritten();
QString WorkshopConstantsUnchanged();
QString WorkshopConstantsWouldWrite();
QString WorkshopConstantsNotWritten();
QString WorkshopConstantsFailed();
QString WorkshopCheckSame();
QString WorkshopCheckDifferent();
// Restartable workshop runs: numbers from the plan and the register, units skipped as done, the summary.
QString WorkshopRegisterUnreadable(const QString& why);
QString WorkshopNoIdentifierLeft();
QString WorkshopSkipped(const QString& why);
QString WorkshopSkippedDone();
QString WorkshopSkippedDoneWithImage(const QString& image, const QString& confirmed);
QString WorkshopSummaryDone(int done, int total); // "готово 2 из 3"
QString WorkshopSummaryFailed(const QStringList& ports);
QString WorkshopSummaryRetry(const QString& command);
QString SkipDoneOnlyWithRun();
// What a panel still lacks of what was meant, one line each.
QString ChangeIdentifier(const QString& from, const QString& to);
QString ChangeCorrection(int from, int to);
QString ChangeTimeZoneOffset(int from, int to);
QString ChangeDaylightSaving(const QString& from, const QString& to);
QString ChangePlan(int plan, const QString& from, const QString& to);
QString ChangeAddFile(const QString& name);
QString ChangeRemoveFile(const QString& name);
QString ChangeFileDiffers(const QString& name);

// Window and command line.
// The main window: caption, menu, tool-bar hints, the constants panel, the file table and its dialogs.
QString MainCaption();    // "Конфигуратор GPS-модемов"
QString ProgramStarted(); // "Запуск программы"
QString MenuFile();
QString MenuRefresh();
QString MenuFlash();
QString MenuAddFile();
QString MenuEraseAll();
QString MenuSaveConstants();
QString MenuSettings();
QString MenuLink();
QString MenuExit();
QString QueueCounterCaption();      // "Очередь команд:"
QString QueueCounter(int commands); // "Очередь команд: %d."
QString ConstantsCaption();
QString IdentifierLabel();
QString CorrectionLabel();
QString PpmUnit();
QString TimeZoneLabel();
QString MinutesUnit();
QString DaylightLabel();
QString PlanLabel(int plan); // "Годовой план %d:"
QString FileSystemCaption();
QString FileNumberHeader(); // the file table's and the command line's column headers
QString FileNameHeader();
QString FileTypeHeader();
QString FileSizeHeader();
QString UploadDialogFilter();
QString FirmwareDialogFilter();
// The toolkit's standard boxes, as the panel's engineers know them.
QString ConfirmCaption(); // "Confirm"
QString WarningCaption(); // "Warning"
QString YesButton();      // "&Yes"
QString NoButton();       // "&No"
QString ExitQuestion();   // "Вы правда хотите выйти?"
QString ExitCutsJob(const QString& job);
QString FlashWarning(); // "Все данные в пульте будут утеряны!" LF CR "Подтвердите операцию"
QString
EraseWarning(); // "Вы собираетесь удалить все файлы из памяти пульта!" LF CR "Подтвердите Ваше желание:"
QString UnknownError();
// The settings dialog and the stored port.
QString SettingsCaption(); // "Настройка связи"
QString ChoosePort();
QString SaveButton();
QString LeaveButton();
QString LoadingSettings();
QString PortSettingLine(); // "  настройки порта;"
QString SettingsLoaded();
QString SavingSettings();
QString SettingsSaved();
QString SettingWrongType(const QString& key, const QString& file);
QString SettingsNotWritten(const QString& file);

// Jobs by name, and what an interrupted one may have left on the panel.
QString JobConnect();
QString JobRefresh();
QString JobFlash();
QString JobVerifyImage();
QString JobUpload();
QString JobRemove();
QString JobErase();
QString JobSaveConstants();
QString InterruptedUntouched();
QString InterruptedFlash(); // "прошивка могла быть записана не полностью: повторите прошивку"
QString InterruptedUpload();
QString InterruptedRemove();
QString InterruptedErase();
QString InterruptedConstants();
QString JobInterrupted(const QString& job, const QString& state, bool terminated);

// Results at a glance: how a job ended and what it is doing now (the window's status bar, the command
// line's lines), the first start, the keyboard's cancel and the settings dialog's checks.
QString UploadMayBePartial(const QStringList& paths);
QString VerifyMismatchAdvice(int offset);
QString EndingWithState(const QString& line, const QString& state); // "<line> — <state>."
QString Sentence(const QString& clause); // a clause as a sentence of its own: capital, full stop
QString JobStatus(const QString& job, const QString& text); // "прошивка: <text>"
QString PhaseReading();                                     // "чтение"
QString PhaseWriting();                                     // "запись"
QString PhaseVerifying();                                   // "проверка"
QString PhaseAwaitingModem();                               // "ожидание модема"
QString JobPhase(const QString& job, const QString& phase, std::optional<int> percent);
QString JobUnderWay(const QString& job); // "Прошивка..."
QString JobCutShort(const QString& job, const QString& state);
QString JobCancelled(const QString& job, const QString& state);
QString CancelledByUser(); // "прервана по вашей команде", the status bar's short form
QString CancelJobHint();
QString NoPortChosen();
QString NoSuchDevice(const QString& device);
QString ProbeCutsJob(const QString& job);
QString CliWaitingShort(); // "ожидание модема…", the progress line's tail while no poll comes

// The constants a front end is about to write: one rule for the window and the command line.
QString IdentifierCharacter(const QString& character);
QString IdentifierTooLong(int maximum, int given);
QString ValueOutOfRange(const QString& field, qint64 value, int low, int high);
QString FieldCorrection();
QString FieldTimeZone();
QString FieldDaylight();
QString PlanNoSuchFile(int plan, int number, int files);
QString PlanFileNotRead(int plan, int number);
QString PlanNotAnnual(int plan, int number, const QString& name, const QString& typeName);
QString PlanForceHint(); // the command line's way past the refusal above, and past TimeZoneUnlikely
QString TimeZoneUnlikely(qint64 minutes); // an offset no time zone of the world has
QString ConstantsQuestion(const QStringList& doubts);
QString ConstantsNotSaved(const QString& why);
QString ConstantsNotRead();
// The annual plans as the window and the command line show them, and the window's switch for them.
QString PlanNone();                  // "нет"
QString PlanFileMissing(int number); // "файл №4 (в пульте его нет)"
QString PlansFollowMenu();

// Images and uploads that are most likely picked by mistake: refused, asked about in the window, or
// written from the command line only with --force.
QString ImageEmpty(const QString& path);
QString ImageNotMts(const QString& path);
QString ImageLabel(const QString& name, qint64 bytes, const QString& sha256Head); // "main.mts, 600 байт, ..."
QString FirmwareImageLine(const QString& label); // the window's log line before a firmware write
QString FirmwareQuestion(const QString& doubt);
QString ImageForceHint();
QString UploadStoredAlready(const QString& path, int number);
QString UploadTypeUnknown(const QString& path);
QString UploadQuestion(const QStringList& doubts);
QString UploadForceHint();

// System errors in the program's words.
QString SystemError(int code); // errno
QString FileNotFound();
QString FileNoPermission();
QString FileNotDirectoryInPath();
QString FileNameTooLong();
QString FileTooManyLinks();
QString FileTooManyOpen();
QString FileIoError();
QString FileNoDevice();
QString FileNoMemory();
QString FileOpenFailed();
QString FileReadFailed();

// The command line: usage, errors before any port, results, progress and waiting.
QString CliUsageHead();
QString CliPanelCommands();
QString CliOptions();
QString CliHelpOptions();
QString CliExitCodes();
QString CliSeeHelp(const QString& error);
QString CliPortNameMissing(const QString& option);
QString CliPortNameEmpty();
QString CliPortTwice(const QString& name);
// Two names of one device (a link and its target), both named.
QString CliPortsOneDevice(const QString& first, const QString& second);
QString CliUnknownOption(const QString& option);
QString CliNoCommand();
QString CliConstantsSetExpected();
QString CliNoAssignments();
QString CliUnknownCommand(const QString& name);
QString CliNoImage();
QString CliNoOperands(const QString& command);
QString CliExtraOperand(const QString& command, const QString& operand);
QString CliEraseNeedsYes();
QString CliKeepPlansOnly(const QString& option);
QString CliForceOnly();
QString CliNotFileNumber(const QString& text, int maximum);
QString CliNoPortStored();
QString CliNotInteger(const QString& key, const QString& text);
QString CliNotPlanNumber(const QString& key, const QString& text);
QString CliAssignmentExpected(const QString& text);
QString CliUnknownKey(const QString& key, const QString& keys);
QString CliKeyTwice(const QString& key);
QString CliNoSuchFile(int number, int files);
QString CliConstantsNotRead();
QString CliFreeTail(int bytes); // "; свободно %d байт"
QString CliFlashed(const QString& port, const QString& imageLabel);
QString CliUploaded(const QString& port, int added, int files, const QString& freeTail);
QString CliRemoved(const QString& port, const QString& numbers, int files, const QString& freeTail);
QString CliErased(const QString& port, int erased, int files, const QString& freeTail);
QString CliConstantsWritten(const QString& port, const QString& assignments);
QString CliFileUnread(); // a file row whose reply was not read
QString CliConstantsUnread();
QString CliConstantLine(const QString& label, const QString& value);
QString CliCorrectionValue(int ppm);
QString CliTimeZoneValue(int minutes);
QString CliRate(long perSecond); // "  %d ком/с"
QString CliTimeLeft(qint64 minutes, qint64 seconds);
QString CliWaitingForModem(const QString& port);

// The panel register: files written once, record files, the index, the content store, restores with files,
// the register's table, histories and page, and the command line's `panels`.
QString FileNotWrittenBecause(const QString& path, const QString& reason);
QString NoFreeFileName();
QString RecordNotARecord();
QString RecordVersionUnsupported(int found, int known);
QString RecordDamaged(const QString& detail);
QString RecordTooLarge(qint64 maximum);
QString RecordNameForeign();
QString RecordNameDisagrees(); // the name says another panel, time or content than the file holds
QString RecordWithoutPanel();
QString RegisterIndexFailed(const QString& reason);
QString RegisterNoSqlite();
QString RegisterSkipped(int count); // once to the user; the files are named with -v
QString ContentTooLarge(qint64 size);
QString RestoreFileNotAsked(const QString& name);
QString RestoreFileUnknown(const QString& name);
QString RestoreFileNotKept(const QString& name);
QString RestoreFileNoRoom(const QString& name, int size);
QString RestoreFileOtherVersion(const QString& name);
QStringList RegisterColumns();
QString RegisterNone(); // an empty cell
QString RegisterNoIdentifier();
QString RegisterPlanNotStored(int number);
QString RegisterFirmware(const QString& name, const QString& shortSha);
QString RegisterFirmwareUnfinished(const QString& name);
QString RegisterFirmwareUnknown();
QString RegisterLine(std::optional<int> percent, bool poor);
QString RegisterReading();
QString RegisterImage(const QString& name, qint64 size, const QString& shortSha);
QString RegisterUploaded(const QString& names);
QString HistoryHeading(const QString& identifier, const QString& key, int records);
QString HistoryIdentifier(const QString& was, const QString& now);
QString HistoryCorrection(int was, int now);
QString HistoryTimeZoneOffset(int was, int now);
QString HistoryDaylightSaving(const QString& was, const QString& now);
QString HistoryPlan(int which, const QString& was, const QString& now);
QString HistoryFileRemoved(const QString& name, int number);
QString HistoryFileAdded(const QString& name, int number, const QString& shape);
QString HistoryFileChanged(const QString& name, const QString& was, const QString& now);
QString HistoryFree(int was, int now);
QString HistoryFirstState(int files, int freeBytes);
QString HistoryUnchanged();
QString HistoryBackup(const QString& path);
QString RegisterPageTitle(); // "Реестр пультов"
QString RegisterPageMade(const QString& when, int panels);
QString RegisterPageFilter();
QString RegisterPageHistories();
QString CliPanelsCommands(); // their lines of the usage
QString CliPanelsOptions();
QString PanelsOptionOnly(const QString& option);
QString PanelsFormsTogether();
QString PanelsTakesNoPort();
QString PanelsBadDate(const QString& text);
QString PanelsShowNeedsName();
QString PanelsExtraOperand(const QString& operand);
QString PanelsNotFound(const QString& name);
QString PanelsNone();
QString PanelsPageWritten(const QString& path, int panels);
QString PanelsPageNotWritten(const QString& path, const QString& why);
// The register fed by the front ends: its folder, a register that cannot be written, the window's dialog,
// restores that put files back.
QString RegisterNotWritten(const QString& reason);
QString DataFolderMenu();
QString DataFolderTitle();
QString DataFolderChosen(const QString& folder);
QString RegisterMenu(); // "Реестр пультов…"
QString RegisterFilterHint();
QString RegisterExportCsv();
QString RegisterExportHtml();
QString RegisterExported(const QString& path);
QString RegisterNotExported(const QString& path, const QString& why);
QString RegisterCloseButton();
QString RestoreWithFilesOnly();
QString RestoreFilesToPut(int count);
QString RestoreFilesPut(const QString& port, int count);
QString RestoreFileNotReadable(const QString& name);
QString RestoreWithFilesBox();
// The register dialog's compare and restore, and a restore's questions before anything is written.
QString RegisterRecordLabel();                                        // "Запись:"
QString RegisterRecordItem(const QString& when, const QString& what); // one record of the chosen panel
QString RegisterCompareButton();
QString RegisterRestoreButton();
QString RegisterNoRecord();
QString RegisterRecordWithoutState();
QString RegisterNoPanelRead();
QString RegisterCopyName(const QString& identifier, const QString& when); // the copy's name in the log
QString RegisterRestoreQuestion(const QString& copy);
QString RestoreGapsQuestion(int count);
QString RestoreWithoutPlansQuestion(const QString& refusal);
QString RestoreDeclined();
} // namespace Texts
