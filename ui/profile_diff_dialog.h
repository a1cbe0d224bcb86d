// The window's comparison of the panel with a saved copy: the differences, one line each, and a button
// that writes the copy's constants back, with its missing files when asked.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class ProfileDiffDialog final : public QDialog {
    Q_OBJECT
public:
    ProfileDiffDialog(const QString& path, const QStringList& lines, QWidget* parent = nullptr);

    QPlainTextEdit* Lines = nullptr;
    QPushButton* RestoreButton = nullptr;
    // The copy's files that the panel lacks are put back too, from the files the register keeps.
    QCheckBox* WithFiles = nullptr;
    QPushButton* CloseButton = nullptr;

signals:
    // The user asked for the copy's constants to be written (and its missing files put back first when
    // `withFiles`); the dialog closes.
    void restoreRequested(bool withFiles);
};
