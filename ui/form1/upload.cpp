// The window's add-file command: choose a file, read it, confirm what is most likely a mistake, and hand it
// to the engine to queue.
#include "engine/chosen_file.h"
#include "filestore/upload_checks.h"
#include "texts/window_texts.h"
#include "ui/file_table.h"
#include "ui/ostrand.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void TForm1::ToolButton6Click() {
    QFileDialog* dialog = OpenDialog1();
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString path = chosen ? dialog->selectedFiles().constFirst() : QString();
    // The next upload opens in the same folder with no file chosen: Enter out of habit must not offer
    // the file just sent.
    const QString folder = dialog->directory().absolutePath();
    delete OpenDialog1_;
    OpenDialog1_ = nullptr;
    OpenDialog1()->setDirectory(folder);
    if (!chosen || !QFileInfo::exists(path))
        return;
    QueueFileUpload(path);
}

void TForm1::QueueFileUpload(const QString& FileName) {
    // No store takes more than 65,535 bytes, so a larger file is refused unread; the engine tests the rest
    // against the free space the modem reported last. An unreadable file raises the error box, and
    // nothing is queued or logged.
    const ChosenFile file = ReadChosenFile(FileName, MaxStoreSize);
    // A second copy of a stored file, or a file of no type, is asked about against the files the last
    // refresh listed; what the engine refuses anyway is not.
    const QStringList doubts = UploadDoubts(FileName, file.contents, Files->Files());
    if (!doubts.isEmpty() && !AskYesNo(QMessageBox::Warning, Texts::UploadQuestion(doubts), QMessageBox::No))
        return;
    SubmitJob(JobRequest::Upload({{FileName, file.contents, file.tooLarge}}));
}
