// The window's firmware command: both passes of an image queued in one go, and the verify verdict.
#include "device/firmware.h"
#include "link/message_types.h"
#include "ui/ostrand.h"
#include "ui/read_file.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>

void TForm1::ToolButton4Click() {
    if (!AskYesNo(QMessageBox::Warning,
                  QStringLiteral("Все данные в пульте будут утеряны!\n\rПодтвердите операцию")))
        return;
    QFileDialog* dialog = OpenDialog2();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    OpenLink();
    QueueFirmware(dialog->selectedFiles().constFirst());
    RequestStatus();
    AddLog(QStringLiteral("Идет прошивка основной программы..."));
}

void TForm1::QueueFirmware(const QString& FileName) {
    QFile file(FileName);
    OpenForReading(file);
    if (file.size() > MaxFirmwareSize) {
        StatusBar1->showMessage(FirmwareTooLargeText());
        return;
    }
    const QByteArray image = ReadRest(file);
    const std::optional<std::vector<ProgramBlock>> blocks = BuildProgramBlocks(image);
    if (!blocks) {
        StatusBar1->showMessage(FirmwareTooLargeText());
        return;
    }
    // Write every block, then send the same blocks again for the modem to compare.
    for (MsgType pass : {MsgType::WriteProgram, MsgType::VerifyProgram})
        for (const ProgramBlock& block : *blocks)
            PushCommand(TypeCode(pass), block.data(), ProgramBlockLength);
}

void TForm1::OnVerifyReply(ReplyPayload payload) {
    if (!IsVerifyFailure(payload))
        return;
    AddLog(QStringLiteral("Ошибка верификации записанных данных!"));
    ClearQueue();
}
