// The window's comparison of the panel with a saved copy: the differences, one line each, and a button
// that writes the copy's constants back.
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class ProfileDiffDialog final : public QDialog {
    Q_OBJECT
public:
    ProfileDiffDialog(const QString& path, const QStringList& lines, QWidget* parent = nullptr);

    QPlainTextEdit* Lines = nullptr;
    QPushButton* RestoreButton = nullptr;
    QPushButton* CloseButton = nullptr;

signals:
    // The user asked for the copy's constants to be written; the dialog closes.
    void restoreRequested();
};
