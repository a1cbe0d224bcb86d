// Shared by the window and the command line: one wording for both front ends.
// Every user-visible text has one owner in texts/; code asks for it by meaning and never spells it out.
#pragma once

#include <QString>
#include <QStringList>

namespace Texts {

// A command's or a workshop unit's panel: its reading did not complete, so no change can be asked for it.
QString PanelReadIncomplete();

// Automatic backups and the window's copies of a panel.
QString BackupWritten(const QString& path); // "Резервная копия пульта записана: ..."
QString CopyNotSaved(const QString& why);

// Window and command line.
// The main window: caption, menu, tool-bar hints, the constants panel, the file table and its dialogs.
QString IdentifierLabel();
QString CorrectionLabel();
QString TimeZoneLabel();
QString DaylightLabel();
QString PlanLabel(int plan); // "Годовой план %d:"
QString FileNumberHeader();  // the file table's and the command line's column headers
QString FileNameHeader();
QString FileTypeHeader();
QString FileSizeHeader();

// The settings dialog and the stored port.
QString SettingWrongType(const QString& key, const QString& file);

// The constants a front end is about to write: one rule for the window and the command line.
QString ConstantsNotSaved(const QString& why);

// The annual plans as the window and the command line show them, and the window's switch for them.
QString PlanFileMissing(int number); // "файл №4 (в пульте его нет)"

// The panel register: files written once, record files, the index, the content store, restores with files,
// the register's table, histories and page, and the command line's `panels`.
QString RegisterSkipped(int count); // once to the user; the files are named with -v
QString PanelsNone();

// The register fed by the front ends: its folder, a register that cannot be written, the window's dialog,
// restores that put files back.
QString RestoreFileNotReadable(const QString& name);

} // namespace Texts
