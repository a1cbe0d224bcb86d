// The command line: usage, errors before any port, results, progress and its service commands.
// Every user-visible text has one owner in texts/; code asks for it by meaning and never spells it out.
#pragma once

#include <QString>
#include <QStringList>

namespace Texts {

// Ports and adapters.
QString PortAppeared(const QString& label, const QString& name); // a line of `ports --watch`
QString PortDisappeared(const QString& label, const QString& name);
QString WatchingPorts();
QString CliPortsCommand(); // the `ports` lines of the command line's usage
QString CliWatchOption();
QString WatchOnlyWithPorts();
QString WatchTakesNoPort();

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

// Restartable workshop runs: numbers from the plan and the register, units skipped as done, the summary.
QString SkipDoneOnlyWithRun();

// Jobs by name, and what an interrupted one may have left on the panel.
QString JobInterrupted(const QString& job, const QString& state, bool terminated);

// Results at a glance: how a job ended and what it is doing now (the window's status bar, the command
// line's lines), the first start, the keyboard's cancel and the settings dialog's checks.
QString CliWaitingShort(); // "ожидание модема…", the progress line's tail while no poll comes

// The constants a front end is about to write: one rule for the window and the command line.
QString PlanForceHint(); // the command line's way past the refusal above, and past TimeZoneUnlikely

// Images and uploads that are most likely picked by mistake: refused, asked about in the window, or
// written from the command line only with --force.
QString ImageForceHint();
QString UploadForceHint();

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
QString CliPanelsCommands(); // their lines of the usage
QString CliPanelsOptions();
QString PanelsOptionOnly(const QString& option);
QString PanelsFormsTogether();
QString PanelsTakesNoPort();
QString PanelsBadDate(const QString& text);
QString PanelsShowNeedsName();
QString PanelsExtraOperand(const QString& operand);
QString PanelsNotFound(const QString& name);
QString PanelsPageWritten(const QString& path, int panels);
QString PanelsPageNotWritten(const QString& path, const QString& why);

// The register fed by the front ends: its folder, a register that cannot be written, the window's dialog,
// restores that put files back.
QString RestoreWithFilesOnly();
QString RestoreFilesPut(const QString& port, int count);

} // namespace Texts
