// The window's part of the panel register: the feed from the engine's reports, backups filed under the
// register's panels, the folder it all lives in (Настройка) and the register's dialog (Файл).
#include "engine/backup_writer.h"
#include "register/register_feed.h"
#include "service/backup_setting.h"
#include "service/data_folder.h"
#include "texts/front_texts.h"
#include "texts/window_texts.h"
#include "ui/ostrand.h"
#include "ui/panel_copies.h"
#include "ui/register_dialog.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

void TForm1::CreateRegisterTools() {
    Register = new RegisterFeed(
        engine.reports(), [this] { return ChosenPort.name(); }, this);
    connect(Register, &RegisterFeed::notWritten, this, &TForm1::AddLog);
    InstallRegisterBackups();
    RegisterItem = N1->addAction(Texts::RegisterMenu());
    DataFolderItem = N4->addAction(Texts::DataFolderMenu());
    connect(RegisterItem, &QAction::triggered, this, [this] { Run([this] { RegisterClick(); }); });
    connect(DataFolderItem, &QAction::triggered, this, [this] { Run([this] { DataFolderClick(); }); });
}

void TForm1::InstallRegisterBackups() {
    InstallBackupWriter(
        engine, Register->BackupRoot(),
        [this](const QString& path) {
            Register->BackupWritten(path);
            AddLog(Texts::BackupWritten(path));
        },
        Register->Filing());
}

void TForm1::RegisterClick() {
    if (RegisterForm)
        RegisterForm->close();
    auto* dialog = new RegisterDialog(Register->dataFolder(), this);
    RegisterForm = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The buttons follow the panel shown: a reading completes it, a new one or a port change forgets it.
    const auto follow = [this, dialog] { dialog->SetPanelRead(ShownPanel().has_value()); };
    follow();
    connect(engine.reports(), &EngineReports::panelRead, dialog, follow);
    connect(engine.reports(), &EngineReports::jobEnded, dialog, follow);
    // Compared and restored as the window's own copies are: the panel is read again first.
    connect(dialog, &RegisterDialog::compareRequested, this,
            [this](const BackupCopy& copy, const QString& name) { Copies->CompareWith(copy, name); });
    connect(dialog, &RegisterDialog::restoreRequested, this,
            [this](const BackupCopy& copy, const QString& name, bool withFiles) {
                if (AskYesNo(QMessageBox::Question, Texts::RegisterRestoreQuestion(name), QMessageBox::No))
                    Copies->RestoreFrom(copy, name, withFiles);
            });
    dialog->show();
}

void TForm1::DataFolderClick() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, Texts::DataFolderTitle(), Register->dataFolder());
    if (folder.isEmpty())
        return;
    SetChosenDataFolder(folder);
    // OSTRAND_DATA_DIR, when set, still comes first: the folder in use is the one DataFolder() names.
    Register->SetDataFolder(DataFolder());
    InstallRegisterBackups();
    AddLog(Texts::DataFolderChosen(Register->dataFolder()));
}
