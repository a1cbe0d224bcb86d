// Service tools below the front ends: panel profiles and their comparison, backups, the line's quality,
// the files a user chose and the system's errors in the program's words.
// Every user-visible text has one owner in texts/; code asks for it by meaning and never spells it out.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Texts {

// Files the user chose.
QString CannotOpenFile(const QString& path, const QString& reason);
QString CannotReadFile(const QString& path, const QString& reason);
QString IsDirectory();
QString NotRegularFile();
QString FileLargerThan(qint64 bytes); // "Файл больше %1 байт."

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
QString PlanNone(); // "нет": no annual plan, wherever a plan is shown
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

// Profile files.
QString ProfileFileBad(const QString& path, const QString& why);
QString ProfileNotWritten(const QString& path, const QString& why);

// The line's quality.
QString LineSummary(qint64 sent, qint64 received, qint64 elapsedMs, std::optional<int> percent,
                    qint64 resends, qint64 checksumFailures, qint64 skipped, qint64 stalePolls,
                    qint64 storeChecks, qint64 barriers);

// The status bar's short form: the speed in words (full, or the share of the possible) and the troubles.
QString LineField(std::optional<int> percent, bool fullSpeed, qint64 resends, qint64 checksumFailures);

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

// The panel register: files written once, record files, the index, the content store, restores with files,
// the register's table, histories and page, and the command line's `panels`.
QString FileNotWrittenBecause(const QString& path, const QString& reason);
QString NoFreeFileName();

} // namespace Texts
