// The windows' font: the fixed positions of every window were laid out in it.
#include "ui/window_font.h"

#include <QFontDatabase>

// The 8-point face of the windows: MS Sans Serif where it exists (the fixed positions were laid out in it),
// else the narrowest DejaVu face, whose widths come closest to it so the fixed layout keeps its room.
QFont WindowFont() {
    if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPointSize(8);
        return font;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStretch(QFont::Condensed);
    font.setPointSize(8);
    return font;
}
