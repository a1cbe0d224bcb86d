// The window's constants operations: the panel shown from the engine's constants report, written back by
// the save command once this panel's constants are known and the values pass the constants' rules (or the
// user confirms the unusual ones), and the time-zone box from the operating system.
#include "device/constants_rules.h"
#include "engine/job_words.h"
#include "texts/front_texts.h"
#include "texts/window_texts.h"
#include "ui/constants_panel.h"
#include "ui/file_table.h"
#include "ui/ostrand.h"

void TForm1::SaveConstants() {
    // Until this panel has been read, the panel shows the PC's time zone, or another panel's identifier
    // and plans: nothing of that may be written as this panel's.
    if (!panelConstants_ || panelConstantsPort_ != ChosenPort.name()) {
        AddLog(Texts::ConstantsNotRead());
        return;
    }
    const ConstantsValues values = Constants->Values();
    const ConstantsCheck check = CheckConstants(values, *panelConstants_, Files->Files());
    if (!check.refusal.isEmpty()) {
        AddLog(Texts::ConstantsNotSaved(check.refusal));
        return;
    }
    if (!check.doubts.isEmpty() &&
        !AskYesNo(QMessageBox::Warning, Texts::ConstantsQuestion(check.doubts), QMessageBox::No))
        return;
    SubmitJob(JobRequest::SaveConstants(values));
}

void TForm1::ForgetPanel() {
    panelConstants_.reset();
    panelConstantsPort_.clear();
    shownPanel_.reset();
    Constants->Clear();
}

void TForm1::OnPanelRead(const PanelReading& reading) {
    shownPanel_ = PanelFingerprint::Of(reading);
}

void TForm1::AskForShownPanel(JobRequest& request) const {
    if (ChangesPanel(request.kind) && !request.panel)
        request.panel = shownPanel_;
}

void TForm1::OnReadConstantsReply(const ConstantsValues& values) {
    // Reports come from the port the jobs were asked on; a port change interrupts them all first.
    panelConstants_ = values;
    panelConstantsPort_ = ChosenPort.name();
    // The plans are selected among the files of the listing these constants end.
    ShowListedFiles();
    Constants->Show(values);
}

void TForm1::ApplySystemTimeZone() {
    Constants->ShowSystemTimeZone();
}
