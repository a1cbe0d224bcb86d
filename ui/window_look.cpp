// The main window's shared look.
#include "ui/window_look.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace WindowLook {

void SetBold(QWidget* w) {
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

QLabel* MakeLabel(QWidget* parent, int x, int y, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    SetBold(label);
    label->adjustSize();
    label->move(x, y);
    return label;
}

// The caption sits on the frame's top line, as Windows draws a group box, so the controls placed right
// under it at their fixed positions keep clear of the frame.
QGroupBox* MakeGroupBox(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
    auto* box = new QGroupBox(caption, parent);
    box->setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid #a0a0a0; margin-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }"));
    box->setGeometry(x, y, w, h);
    return box;
}

QComboBox* MakeCombo(QWidget* parent, int x, int y, int width) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    SetBold(combo);
    SetBold(combo->lineEdit()); // the style sheet of the group box would give the edit part its own font
    combo->setGeometry(x, y, width, 21);
    return combo;
}

} // namespace WindowLook
