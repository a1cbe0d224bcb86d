// Workshop plans and runs (ostrand-cli workshop): plans, units, their steps and the run's summary.
// Every user-visible text has one owner in texts/; code asks for it by meaning and never spells it out.
#pragma once

#include <QString>
#include <QStringList>

namespace Texts {

// Workshop plans and runs.
QString PlanNotJson(const QString& path, qint64 offset);
QString PlanFieldBad(const QString& field);
QString PlanKeyUnknown(const QString& key);
QString PlanIdentifiersTooFew(int given, int units);
QString PlanIdentifierPatternBad(const QString& pattern);
QString WorkshopPlanFileMissing(int plan, const QString& name);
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

// What a panel still lacks of what was meant, one line each.
QString ChangeIdentifier(const QString& from, const QString& to);
QString ChangeCorrection(int from, int to);
QString ChangeTimeZoneOffset(int from, int to);
QString ChangeDaylightSaving(const QString& from, const QString& to);
QString ChangePlan(int plan, const QString& from, const QString& to);
QString ChangeAddFile(const QString& name);
QString ChangeRemoveFile(const QString& name);
QString ChangeFileDiffers(const QString& name);

} // namespace Texts
