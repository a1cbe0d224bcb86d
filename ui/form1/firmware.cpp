// The window's firmware command: confirm, choose the image, read and check it, name it in the log, and
// hand it to the engine.
#include "device/firmware.h"
#include "device/firmware_image.h"
#include "engine/chosen_file.h"
#include "texts/window_texts.h"
#include "ui/ostrand.h"

#include <QFileDialog>
#include <QMessageBox>

void TForm1::ToolButton4Click() {
    if (!AskYesNo(QMessageBox::Warning, Texts::FlashWarning(), QMessageBox::No))
        return;
    QFileDialog* dialog = OpenDialog2();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    QueueFirmware(dialog->selectedFiles().constFirst());
}

void TForm1::QueueFirmware(const QString& FileName) {
    // An unreadable file raises the error box, and nothing is asked of the engine; an image of 64 KiB or
    // more is refused unread, and the engine ends that job with the refusal.
    const ChosenFile file = ReadChosenFile(FileName, MaxFirmwareSize);
    if (!file.tooLarge) {
        if (const QString refusal = ImageRefusal(FileName, file.contents); !refusal.isEmpty()) {
            AddLog(refusal);
            return;
        }
        if (const QString doubt = ImageDoubt(FileName);
            !doubt.isEmpty() &&
            !AskYesNo(QMessageBox::Warning, Texts::FirmwareQuestion(doubt), QMessageBox::No))
            return;
        AddLog(Texts::FirmwareImageLine(ImageLabel(FileName, file.contents)));
    }
    SubmitJob(JobRequest::Flash(file.contents, file.tooLarge, FileName));
}
