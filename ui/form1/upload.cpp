// The window's add-file command: choose a file, read it, and hand it to the engine to queue.
#include "engine/chosen_file.h"
#include "filestore/file_upload.h"
#include "ui/ostrand.h"

#include <QFileDialog>
#include <QFileInfo>

void TForm1::ToolButton6Click() {
    QFileDialog* dialog = OpenDialog1();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().constFirst();
    if (!QFileInfo::exists(path))
        return;
    QueueFileUpload(path);
}

void TForm1::QueueFileUpload(const QString& FileName) {
    // No store takes more than 65,535 bytes, so a larger file is refused unread; the engine tests the rest
    // against the free space the modem reported last. An unreadable file raises the error box, and
    // nothing is queued or logged.
    const ChosenFile file = ReadChosenFile(FileName, MaxStoreSize);
    SubmitJob(JobRequest::Upload({{FileName, file.contents, file.tooLarge}}));
}
