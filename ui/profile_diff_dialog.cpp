// A plain list of the differences: the engineer reads it before deciding to restore.
#include "ui/profile_diff_dialog.h"

#include "texts/window_texts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Fills a read-only list with one difference per line and leaves the decision to two buttons. The
// dialog deletes itself on closing, so a holder needs a guarded pointer, as PanelCopies keeps in
// its QPointer.
ProfileDiffDialog::ProfileDiffDialog(const QString& path, const QStringList& lines, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Texts::CompareDialogTitle(path));
    setAttribute(Qt::WA_DeleteOnClose);
    Lines = new QPlainTextEdit(this);
    Lines->setReadOnly(true);
    Lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    Lines->setPlainText(lines.join(QLatin1Char('\n')));
    RestoreButton = new QPushButton(Texts::RestoreButton(), this);
    WithFiles = new QCheckBox(Texts::RestoreWithFilesBox(), this);
    CloseButton = new QPushButton(Texts::CloseButton(), this);
    // Enter closes the dialog, so a restore takes a deliberate press of the other button.
    CloseButton->setDefault(true);
    connect(RestoreButton, &QPushButton::clicked, this, [this] {
        // The check box is read and the signal sent before accept() closes the dialog, which then
        // deletes itself.
        emit restoreRequested(WithFiles->isChecked());
        accept();
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(WithFiles);
    buttons->addStretch(1);
    buttons->addWidget(RestoreButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lines);
    layout->addLayout(buttons);
    resize(560, 300);
}
