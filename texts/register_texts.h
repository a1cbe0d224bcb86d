// The panel register: its record files, index, content store, restores with files and its reports.
// Every user-visible text has one owner in texts/; code asks for it by meaning and never spells it out.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Texts {

// Automatic backups and the window's copies of a panel.
QString RestorePlanFileMissing(int plan, const QString& name);

// The panel register: files written once, record files, the index, the content store, restores with files,
// the register's table, histories and page, and the command line's `panels`.
QString RecordNotARecord();
QString RecordVersionUnsupported(int found, int known);
QString RecordDamaged(const QString& detail);
QString RecordTooLarge(qint64 maximum);
QString RecordNameForeign();
QString RecordNameDisagrees(); // the name says another panel, time or content than the file holds
QString RecordWithoutPanel();
QString RegisterIndexFailed(const QString& reason);
QString RegisterNoSqlite();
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

// The register fed by the front ends: its folder, a register that cannot be written, the window's dialog,
// restores that put files back.
QString RegisterNotWritten(const QString& reason);

} // namespace Texts
