// The window's add-file command: choose a file, build its header and data blocks, queue them.
#include "filestore/file_upload.h"
#include "ui/ostrand.h"
#include "ui/read_file.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>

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
    QFile file(FileName);
    OpenForReading(file);
    const FileUpload upload = BuildFileUpload(FileName, ReadRest(file), FreeSpace);
    if (upload.Refusal != UploadRefusal::urNone) {
        StatusBar1->showMessage(UploadRefusalText(upload.Refusal));
        return;
    }
    for (const QueuedCommand& command : upload.Commands)
        PushCommand(command.Type, command.Payload, command.Length);
}
