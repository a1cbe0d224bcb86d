// The window's firmware command: both passes of an image queued in one go, and the verify verdict.
#include "device/firmware.h"
#include "link/message_types.h"
#include "ui/ostrand.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

#include <stdexcept>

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
    if (QFileInfo(FileName).isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = QFileInfo(FileName).isDir() ? QStringLiteral("Это каталог.") : file.errorString();
        throw std::runtime_error(
            QStringLiteral("Не удается открыть файл \"%1\". %2").arg(FileName, reason).toStdString());
    }
    if (file.size() > MaxFirmwareSize) {
        StatusBar1->showMessage(FirmwareTooLargeText());
        return;
    }
    const QByteArray image = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(
            QStringLiteral("Не удается прочитать файл \"%1\". %2").arg(FileName, file.errorString()).toStdString());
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
