// What the main window's parts share of its look: the background colour and the makers of bold labels,
// framed group boxes and editable choosers placed at fixed positions.
#pragma once

#include <QColor>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;

namespace WindowLook {

inline const QColor WindowColour(232, 255, 210);

void SetBold(QWidget* w);
QLabel* MakeLabel(QWidget* parent, int x, int y, const QString& caption);
QGroupBox* MakeGroupBox(QWidget* parent, const QString& caption, int x, int y, int w, int h);
QComboBox* MakeCombo(QWidget* parent, int x, int y, int width);

} // namespace WindowLook
