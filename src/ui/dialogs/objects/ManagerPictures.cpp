/*
 * Paints the icons and the drag cursor with QPainter on each call, without image files or a cache.
 * Small helpers each produce a 16 by 16 pixmap, two of them by painting a mark over a given
 * picture, and the public functions choose by key and wrap the result in a QIcon or QCursor. Since
 * QPixmap needs a running GUI application, none of them may be called before it exists.
 */
#include "ManagerPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ManagerPictures {

namespace {

constexpr int Size = 16;

QPixmap canvas() {
    QPixmap p(Size, Size);
    // A new QPixmap has undefined content, so it must be cleared before anything is painted on it.
    p.fill(Qt::transparent);
    return p;
}

QPixmap folder(bool open) {
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(150, 110, 20));
    g.setBrush(QColor(240, 200, 80));
    // The half coordinates centre the one-pixel outline on whole pixels: a line at 1.5 covers 1 to
    // 2 and stays sharp under antialiasing.
    g.drawRect(QRectF(1.5, 4.5, 13, 9));
    g.drawRect(QRectF(1.5, 2.5, 5, 2));
    if (open) {
        g.setBrush(QColor(255, 225, 130));
        // The lighter front is painted over the body and slants, its bottom edge lying 2 units
        // left of its top edge.
        QPainterPath lid;
        lid.moveTo(3.5, 7.5);
        lid.lineTo(15.5, 7.5);
        lid.lineTo(13.5, 13.5);
        lid.lineTo(1.5, 13.5);
        lid.closeSubpath();
        g.drawPath(lid);
    }
    return p;
}

// A thermometer: a stem with a bulb, the shape the program uses for a sensor everywhere.
QPixmap sensor() {
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(60, 60, 60));
    g.setBrush(Qt::white);
    g.drawRoundedRect(QRectF(6.5, 1.5, 3, 10), 1.5, 1.5);
    g.setBrush(QColor(210, 30, 30));
    g.drawEllipse(QRectF(4.5, 9.5, 7, 6));
    // Painted last so the red column, running from 5 to 11, overlaps the bulb that starts at 9.5
    // and joins it without an outline between them.
    g.fillRect(QRectF(7.3, 5, 1.4, 6), QColor(210, 30, 30));
    return p;
}

QPixmap cross() {
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(4, 4), QPointF(12, 12));
    g.drawLine(QPointF(12, 4), QPointF(4, 12));
    return p;
}

QPixmap magnifier() {
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 40, 40), 2));
    g.setBrush(QColor(200, 230, 255));
    g.drawEllipse(QRectF(2, 2, 8, 8));
    // The handle takes a thicker pen and starts at (10, 10), the corner of the lens's bounding
    // square.
    g.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(10, 10), QPointF(14, 14));
    return p;
}

QPixmap pencilOver(const QPixmap& base) {
    // The copy shares its data with base until painting begins, when it detaches, so the caller's
    // picture is unchanged.
    QPixmap p = base;
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(30, 30, 120), 2.5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(6, 14), QPointF(14, 6));
    return p;
}

QPixmap plusOver(const QPixmap& base) {
    QPixmap p = base;
    QPainter g(&p);
    g.setPen(QPen(QColor(20, 140, 20), 2.5));
    // The two strokes cross at (12, 11.5) with arms of 3.5, which puts the plus in the lower right
    // corner.
    g.drawLine(QPointF(12, 8), QPointF(12, 15));
    g.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
    return p;
}

} // namespace

// Keys are matched exactly, case included; an unknown one gives a null icon.
QIcon treeImage(const QString& key) {
    if (key == QLatin1String("Sensor"))
        return QIcon(sensor());
    if (key == QLatin1String("Closed"))
        return QIcon(folder(false));
    if (key == QLatin1String("Opened"))
        return QIcon(folder(true));
    return {};
}

QIcon objectIcon() {
    QIcon icon(folder(false));
    // The open folder is registered for the Selected mode only; the other modes fall back on the
    // closed one.
    icon.addPixmap(folder(true), QIcon::Selected);
    return icon;
}

QIcon toolBarImage(const QString& key) {
    if (key == QLatin1String("NewFolder"))
        return QIcon(plusOver(folder(false)));
    if (key == QLatin1String("RenameFolder"))
        return QIcon(pencilOver(folder(false)));
    if (key == QLatin1String("Delete"))
        return QIcon(cross());
    if (key == QLatin1String("Search"))
        return QIcon(magnifier());
    return {};
}

QIcon openFile() {
    return QIcon(folder(true));
}

QIcon play() {
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(20, 120, 20));
    QPainterPath t;
    t.moveTo(4, 2);
    t.lineTo(14, 8);
    t.lineTo(4, 14);
    t.closeSubpath();
    g.drawPath(t);
    return QIcon(p);
}

QCursor dragSensor() {
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 12);
    arrow.lineTo(3, 9);
    arrow.lineTo(8, 9);
    arrow.closeSubpath();
    g.drawPath(arrow);
    // The 16-pixel sensor placed at 8 ends exactly at the 24-pixel edge, so a change to either
    // size needs the other checked.
    g.drawPixmap(8, 8, sensor());
    // The hot spot (0, 0) is the arrow's tip, the first point of its path.
    return QCursor(p, 0, 0);
}

QCursor notDrag() {
    return QCursor(Qt::ForbiddenCursor);
}

} // namespace ManagerPictures
