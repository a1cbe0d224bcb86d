// Tool-bar pictures drawn with QPainter.
#include "ui/icons/toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Paints small tool-bar pictures from plain shapes, in pixel coordinates on a 16 by 16 transparent
// pixmap. ToolBarPicture makes the pixmap and an antialiasing painter, then calls the one drawing
// function its index selects. The functions set their own pens and brushes and leave them changed,
// which does no harm while a painter serves a single picture. Shapes drawn later cover earlier
// ones, so the order of calls within a picture matters.
void DrawGear(QPainter& p) {
    // With the origin at the centre, the teeth turn about it.
    p.translate(8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 80, 95));
    for (int i = 0; i < 8; ++i) {
        // Restoring after each tooth keeps the turns from adding up: the fourth stands at 135
        // degrees, not 270.
        p.save();
        p.rotate(i * 45.0);
        p.drawRect(QRectF(-1.6, -7.5, 3.2, 4.0));
        p.restore();
    }
    p.drawEllipse(QPointF(0, 0), 5.2, 5.2);
    p.setBrush(QColor(200, 205, 215));
    p.drawEllipse(QPointF(0, 0), 2.2, 2.2);
}

void DrawFloppy(QPainter& p) {
    p.setPen(QPen(QColor(20, 30, 90), 1));
    p.setBrush(QColor(40, 70, 170));
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(4, 2, 7, 4.5));
    // The body's colour again, so this reads as a slot in the light plate.
    p.setBrush(QColor(40, 70, 170));
    p.drawRect(QRectF(8.5, 2.5, 1.5, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 9, 9, 5));
}

void DrawPage(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(2.5, 0.5);
    page.lineTo(9.5, 0.5);
    page.lineTo(13.5, 4.5);
    page.lineTo(13.5, 15.5);
    page.lineTo(2.5, 15.5);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(9.5, 0.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(13.5, 4.5));
}

// The two bars cross at (10, 11), over the page's lower right part.
void DrawAddFile(QPainter& p) {
    DrawPage(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 150, 40));
    p.drawRect(QRectF(5, 9.5, 10, 3));
    p.drawRect(QRectF(8.5, 6, 3, 10));
}

void DrawEraseAll(QPainter& p) {
    DrawPage(p);
    p.setPen(QPen(QColor(210, 20, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 4.5), QPointF(13.5, 14.5));
    p.drawLine(QPointF(13.5, 4.5), QPointF(3.5, 14.5));
}

// The point passed in is the middle of the head's base; the sharp end lies 3.2 further along the
// angle. As y grows downwards, 90 points down.
void DrawArrowHead(QPainter& p, QPointF tip, double angleDeg) {
    const double a = angleDeg * M_PI / 180.0;
    const QPointF dir(std::cos(a), std::sin(a));
    const QPointF side(-dir.y(), dir.x());
    QPolygonF head;
    head << tip + dir * 3.2 << tip + side * 3.2 << tip - side * 3.2;
    p.drawPolygon(head);
}

void DrawRefresh(QPainter& p) {
    const QColor green(0, 140, 50);
    p.setPen(QPen(green, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(2.5, 2.5, 11, 11);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arcs run
    // from 30 to 180 and from 210 to 360, leaving two gaps of 30 degrees for the heads.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    // Heads at the arcs' ends (180 and 0 degrees), pointing along the rotation.
    DrawArrowHead(p, QPointF(2.5, 8.5), 90);
    DrawArrowHead(p, QPointF(13.5, 7.5), -90);
}

void DrawFlash(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    for (int i = 0; i < 4; ++i) {
        const double x = 4.5 + i * 2.5;
        p.drawLine(QPointF(x, 1), QPointF(x, 3));
        p.drawLine(QPointF(x, 13), QPointF(x, 15));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(35, 35, 35));
    // Drawn after the pins, the body meets their inner ends at y 3 and 13.
    p.drawRect(QRectF(2.5, 3, 11, 10));
    QPolygonF bolt;
    bolt << QPointF(9.5, 2) << QPointF(4.5, 8.8) << QPointF(7.8, 8.8) << QPointF(6.2, 14) << QPointF(11.5, 7)
         << QPointF(8.2, 7);
    p.setPen(QPen(QColor(120, 80, 0), 0.6));
    p.setBrush(QColor(255, 210, 0));
    p.drawPolygon(bolt);
}

// A stop sign: the cancel of the running job.
void DrawStop(QPainter& p) {
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees puts flat sides, not corners, at the top, bottom, left and
        // right.
        const double a = (22.5 + i * 45.0) * M_PI / 180.0;
        octagon << QPointF(8 + 7 * std::cos(a), 8 + 7 * std::sin(a));
    }
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(210, 30, 30));
    p.drawPolygon(octagon);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 6.8, 8, 2.4));
}

} // namespace

QPixmap ToolBarPicture(int index) {
    QPixmap pixmap(16, 16);
    // A new pixmap's pixels are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0:
        DrawGear(p);
        break;
    case 2:
        DrawFloppy(p);
        break;
    case 8:
        DrawAddFile(p);
        break;
    case 10:
        DrawEraseAll(p);
        break;
    case 12:
        DrawRefresh(p);
        break;
    case 14:
        DrawFlash(p);
        break;
    case 16:
        DrawStop(p);
        break;
    // An index without a picture gives a blank pixmap of the usual size, not a null one.
    default:
        break;
    }
    return pixmap;
}
