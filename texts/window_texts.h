// The main window and its dialogs: captions, menus, hints, boxes and the window's own log lines.
// Every user-visible text has one owner in texts/; code asks for it by meaning and never spells it out.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Texts {

// Automatic backups and the window's copies of a panel.
QString AutoBackupMenu();
QString SaveCopyMenu();    // "Сохранить копию пульта…"
QString CompareCopyMenu(); // "Сравнить с копией…"
QString CopyFileFilter();
QString SaveCopyTitle();
QString CompareCopyTitle();
QString CopyReading();
QString CopySaved(const QString& path);
QString CompareNotDone(const QString& why);
QString CompareDialogTitle(const QString& path);
QString RestoreButton();
QString CloseButton();
QString RestoreStarted(const QString& path);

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
QString PpmUnit();
QString MinutesUnit();
QString FileSystemCaption();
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
QString SettingsNotWritten(const QString& file);

// Results at a glance: how a job ended and what it is doing now (the window's status bar, the command
// line's lines), the first start, the keyboard's cancel and the settings dialog's checks.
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

// The constants a front end is about to write: one rule for the window and the command line.
QString ConstantsQuestion(const QStringList& doubts);
QString ConstantsNotRead();

// The annual plans as the window and the command line show them, and the window's switch for them.
QString PlansFollowMenu();

// Images and uploads that are most likely picked by mistake: refused, asked about in the window, or
// written from the command line only with --force.
QString FirmwareImageLine(const QString& label); // the window's log line before a firmware write
QString FirmwareQuestion(const QString& doubt);
QString UploadQuestion(const QStringList& doubts);

// The register fed by the front ends: its folder, a register that cannot be written, the window's dialog,
// restores that put files back.
QString DataFolderMenu();
QString DataFolderTitle();
QString DataFolderChosen(const QString& folder);
QString RegisterMenu(); // "Реестр пультов…"
QString RegisterFilterHint();
QString RegisterExportCsv();
QString RegisterExportHtml();
QString RegisterExported(const QString& path);
QString RegisterNotExported(const QString& path, const QString& why);
QString RestoreFilesToPut(int count);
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
