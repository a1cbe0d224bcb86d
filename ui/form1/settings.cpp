// The stored port name, the probe of the serial ports and the settings command of the main window.
#include "engine/job_words.h"
#include "port/port_names.h"
#include "port/port_setting.h"
#include "port/serial_ports.h"
#include "texts/front_texts.h"
#include "texts/window_texts.h"
#include "ui/com_cfg.h"
#include "ui/ostrand.h"

#include <stdexcept>

void TForm1::LoadSettings() {
    AddLog(Texts::LoadingSettings());
    const StoredPort stored = ReadStoredPort();
    // The error box shows it, and the start-up sequence stops here: a port is not opened on a guess.
    if (stored.state == StoredPort::State::WrongType)
        throw std::runtime_error(Texts::SettingWrongType(PortSettingKey, PortStoreFile()).toStdString());
    // With none stored the chosen name stays as it was: the one left in the dialog stays in use.
    if (stored.state == StoredPort::State::Name) {
        ChosenPort.setName(stored.name);
        AddLog(Texts::PortSettingLine());
    }
    AddLog(Texts::SettingsLoaded());
}

void TForm1::SaveSettings() {
    AddLog(Texts::SavingSettings());
    if (!StorePortName(ChosenPort.name()))
        throw std::runtime_error(Texts::SettingsNotWritten(PortStoreFile()).toStdString());
    AddLog(Texts::PortSettingLine());
    AddLog(Texts::SettingsSaved());
}

void TForm1::ScanPorts() {
    // The probe borrows the link's own port, so it runs where the port lives; the window waits for it,
    // as the list must be complete before the dialog opens.
    const QStringList names = ProbeCandidateNames();
    const QStringList found = engine.Call([&names](LinkEngine& e) { return e.session().ScanPorts(names); });
    ShowEngineReports();
    // The dialog shows each adapter by its label and leaves the text as it was.
    SettingsDialog().ListPorts(found);
}

void TForm1::N5Click() {
    // The probe takes the port from under a running job: the user decides first, as when leaving the window.
    // A reading still waiting for the modem's first poll has sent nothing and starts again after the dialog;
    // it is what runs when the port is the wrong one, which is when the dialog is wanted.
    const std::optional<JobProgress> running =
        engine.Call([](LinkEngine& e) { return e.session().Progress(); });
    if (running && running->phase != JobProgress::Phase::AwaitingModem &&
        !AskYesNo(QMessageBox::Question, Texts::ProbeCutsJob(JobName(running->kind)), QMessageBox::No))
        return;
    ScanPorts();
    if (SettingsDialog().ChoosePort(ChosenPort) == QDialog::Accepted)
        SaveSettings();
    FormShow();
}
