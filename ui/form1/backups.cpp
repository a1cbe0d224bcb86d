// The window's service tools: copies of the panel saved and compared (Файл), the switches of the jobs that
// change the panel (Настройка: automatic backups before them, annual plans that follow their files), and
// the line's quality at the right of the status bar.
#include "engine/backup_writer.h"
#include "register/register_feed.h"
#include "service/backup_setting.h"
#include "service/backup_store.h"
#include "service/line_quality.h"
#include "texts/window_texts.h"
#include "ui/com_cfg.h"
#include "ui/ostrand.h"
#include "ui/panel_copies.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

void TForm1::CreateServiceTools() {
    PanelCopiesHost host;
    host.submitJob = [this](JobRequest request) { return SubmitJobNow(std::move(request)); };
    host.portName = [this] { return ChosenPort.name(); };
    host.askYesNo = [this](const QString& text) {
        return AskYesNo(QMessageBox::Warning, text, QMessageBox::No);
    };
    host.log = [this](const QString& text) { AddLog(text); };
    host.refuse = [this](const QString& text) {
        AddLog(text);
        StatusBar1->showMessage(text);
    };
    // Register is made after the copies; it is there by the time a copy is restored.
    host.dataFolder = [this] { return Register->dataFolder(); };
    Copies = new PanelCopies(this, engine, std::move(host));
    SaveCopyItem = N1->addAction(Texts::SaveCopyMenu());
    CompareCopyItem = N1->addAction(Texts::CompareCopyMenu());
    AutoBackupItem = N4->addAction(Texts::AutoBackupMenu());
    AutoBackupItem->setCheckable(true);
    AutoBackupItem->setChecked(AutomaticBackupsEnabled());
    PlansFollowItem = N4->addAction(Texts::PlansFollowMenu());
    PlansFollowItem->setCheckable(true);
    PlansFollowItem->setChecked(PlansFollowFilesEnabled());
    // The store may change behind the window's back (another window, the command line, a hand edit).
    connect(N4, &QMenu::aboutToShow, this, [this] {
        AutoBackupItem->setChecked(AutomaticBackupsEnabled());
        PlansFollowItem->setChecked(PlansFollowFilesEnabled());
    });
    connect(SaveCopyItem, &QAction::triggered, this, [this] { Run([this] { SaveCopyClick(); }); });
    connect(CompareCopyItem, &QAction::triggered, this, [this] { Run([this] { CompareCopyClick(); }); });
    connect(AutoBackupItem, &QAction::triggered, this, [this] { Run([this] { AutoBackupClick(); }); });
    connect(PlansFollowItem, &QAction::triggered, this, [this] { Run([this] { PlansFollowClick(); }); });

    LineLabel = new QLabel(StatusBar1);
    // Its own text colour: the status bar's follows the last job's ending.
    QPalette plain = LineLabel->palette();
    plain.setColor(QPalette::WindowText, plain.color(QPalette::WindowText));
    LineLabel->setPalette(plain);
    StatusBar1->addPermanentWidget(LineLabel);
    connect(engine.reports(), &EngineReports::jobEnded, this, &TForm1::ShowLineQuality);

    CreateRegisterTools();
}

void TForm1::ApplySwitches(JobRequest& request) {
    AskAutomaticBackup(request, AutomaticBackupsEnabled());
    request.keepPlans = PlansFollowFilesEnabled();
    Register->Submitting(request);
}

std::uint64_t TForm1::SubmitJobNow(JobRequest request) {
    ApplySwitches(request);
    AskForShownPanel(request);
    return engine.Call([name = ChosenPort.name(), &request](LinkEngine& e) {
        return e.session().Submit(std::move(request), name);
    });
}

void TForm1::SaveCopyClick() {
    QFileDialog* dialog = Copies->SaveDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    Copies->Save(dialog->selectedFiles().constFirst());
}

void TForm1::CompareCopyClick() {
    QFileDialog* dialog = Copies->OpenDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    Copies->Compare(dialog->selectedFiles().constFirst());
}

void TForm1::AutoBackupClick() {
    SetAutomaticBackupsEnabled(AutoBackupItem->isChecked());
}

void TForm1::PlansFollowClick() {
    SetPlansFollowFilesEnabled(PlansFollowItem->isChecked());
}

void TForm1::ShowLineQuality(const JobResult& result) {
    // A job that never ran moved nothing on the line.
    if (result.end == JobEnd::Cancelled)
        return;
    const LineQuality quality{result.stats.traffic, result.stats.elapsedMs};
    LineLabel->setText(LineQualityField(quality));
    LineLabel->setToolTip(LineQualitySummary(quality));
    LineLabel->setStyleSheet(quality.Poor() ? QStringLiteral("QLabel { color: #c00000; font-weight: bold; }")
                                            : QString());
}
