// The window's add-file command: choose a file, build its header and data blocks, queue them.
#include "filestore/file_upload.h"
#include "ui/ostrand.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>

#include <stdexcept>

namespace {

// The whole file, or an error naming the file and the system's reason; the error box shows it.
QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (QFileInfo(path).isDir())
        throw std::runtime_error(
            QStringLiteral("Не удается открыть файл \"%1\". Это каталог.").arg(path).toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Не удается открыть файл \"%1\". %2").arg(path, file.errorString()).toStdString());
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(
            QStringLiteral("Не удается прочитать файл \"%1\". %2").arg(path, file.errorString()).toStdString());
    return data;
}

} // namespace

void TForm1::ToolButton6Click() {
    QFileDialog* dialog = OpenDialog1();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().constFirst();
    if (!QFileInfo::exists(path))
        return;
    OpenLink();
    QueueFileUpload(path);
    AddLog(QStringLiteral("Добавление файла..."));
}

void TForm1::QueueFileUpload(const QString& FileName) {
    // The whole upload is built before anything is queued, so a refusal or an error queues nothing.
    const FileUpload upload = BuildFileUpload(FileName, ReadWholeFile(FileName), FreeSpace);
    if (upload.Refusal != UploadRefusal::urNone) {
        StatusBar1->showMessage(UploadRefusalText(upload.Refusal));
        return;
    }
    for (const QueuedCommand& command : upload.Commands)
        PushCommand(command.Type, command.Payload, command.Length);
}
