// The link, its jobs and the panel's store: what the engine and the layers below it say (log lines,
// job endings, refusals).
// Every user-visible text has one owner in texts/; code asks for it by meaning and never spells it out.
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

// Results at a glance: how a job ended and what it is doing now (the window's status bar, the command
// line's lines), the first start, the keyboard's cancel and the settings dialog's checks.
QString UploadMayBePartial(const QStringList& paths);
QString VerifyMismatchAdvice(int offset);
QString EndingWithState(const QString& line, const QString& state); // "<line> — <state>."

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
QString TimeZoneUnlikely(qint64 minutes); // an offset no time zone of the world has

// Images and uploads that are most likely picked by mistake: refused, asked about in the window, or
// written from the command line only with --force.
QString ImageEmpty(const QString& path);
QString ImageNotMts(const QString& path);
QString ImageLabel(const QString& name, qint64 bytes, const QString& sha256Head); // "main.mts, 600 байт, ..."
QString UploadStoredAlready(const QString& path, int number);
QString UploadTypeUnknown(const QString& path);

} // namespace Texts
