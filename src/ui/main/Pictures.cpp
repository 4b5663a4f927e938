#include "Pictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace Pictures {

namespace {

constexpr int ToolSize = 24;

QPixmap canvas(int size) {
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    return pm;
}

void drawPlay(QPainter& p, QRectF r, const QColor& colour) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.12);
    path.lineTo(r.right() - r.width() * 0.12, r.center().y());
    path.lineTo(r.left() + r.width() * 0.22, r.bottom() - r.height() * 0.12);
    path.closeSubpath();
    p.setPen(QPen(colour.darker(150), 1.0));
    p.setBrush(colour);
    p.drawPath(path);
}

void drawStop(QPainter& p, QRectF r, const QColor& colour) {
    const QRectF sq = r.adjusted(r.width() * 0.18, r.height() * 0.18, -r.width() * 0.18, -r.height() * 0.18);
    p.setPen(QPen(colour.darker(150), 1.0));
    p.setBrush(colour);
    p.drawRoundedRect(sq, 1.5, 1.5);
}

void drawMute(QPainter& p) {
    QPainterPath speaker;
    speaker.moveTo(4, 9);
    speaker.lineTo(8, 9);
    speaker.lineTo(13, 4);
    speaker.lineTo(13, 20);
    speaker.lineTo(8, 15);
    speaker.lineTo(4, 15);
    speaker.closeSubpath();
    p.setPen(QPen(QColor(60, 60, 60), 1.0));
    p.setBrush(QColor(120, 120, 130));
    p.drawPath(speaker);
    p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15.5, 8.5), QPointF(21.5, 15.5));
    p.drawLine(QPointF(21.5, 8.5), QPointF(15.5, 15.5));
}

void drawTable(QPainter& p) {
    const QRectF r(3, 4, 18, 16);
    p.setPen(QPen(QColor(70, 90, 120), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.fillRect(QRectF(3.5, 4.5, 17, 3.5), QColor(190, 205, 230));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(3, 4 + i * 4), QPointF(21, 4 + i * 4));
    p.drawLine(QPointF(9, 4), QPointF(9, 20));
}

void drawLog(QPainter& p) {
    const QRectF r(5, 3, 14, 18);
    p.setPen(QPen(QColor(110, 100, 80), 1.0));
    p.setBrush(QColor(255, 252, 235));
    p.drawRect(r);
    p.setPen(QPen(QColor(90, 90, 90), 1.0));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(7.5, 6.5 + i * 3), QPointF(i % 2 ? 14.5 : 16.5, 6.5 + i * 3));
}

void drawGraph(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.drawLine(QPointF(3.5, 3), QPointF(3.5, 20.5));
    p.drawLine(QPointF(3.5, 20.5), QPointF(21, 20.5));
    QPainterPath line;
    line.moveTo(5, 16);
    line.lineTo(9, 11);
    line.lineTo(13, 14);
    line.lineTo(17, 6);
    line.lineTo(21, 9);
    p.setPen(QPen(QColor(0, 120, 210), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    QPainterPath line2;
    line2.moveTo(5, 19);
    line2.lineTo(10, 17);
    line2.lineTo(15, 18);
    line2.lineTo(21, 14);
    p.setPen(QPen(QColor(220, 90, 30), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line2);
}

void drawSetup(QPainter& p) {
    const QPointF c(12, 12);
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double angle = i * 3.14159265358979 / teeth;
        const double radius = (i % 2) ? 7.0 : 9.5;
        const QPointF pt(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 3.0, 3.0);
    p.setPen(QPen(QColor(70, 70, 80), 1.0));
    p.setBrush(QColor(150, 155, 170));
    p.drawPath(gear.subtracted(hole));
}

void drawObjects(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 90), 1.0));
    p.drawLine(QPointF(6.5, 8), QPointF(6.5, 18.5));
    p.drawLine(QPointF(6.5, 12.5), QPointF(11, 12.5));
    p.drawLine(QPointF(6.5, 18.5), QPointF(11, 18.5));
    p.setBrush(QColor(240, 190, 70));
    p.drawRect(QRectF(3, 3, 8, 5));
    p.setBrush(QColor(110, 170, 230));
    p.drawRect(QRectF(11, 10, 9, 5));
    p.drawRect(QRectF(11, 16, 9, 5));
}

QIcon makeToolImage(const QString& key) {
    QPixmap pm = canvas(ToolSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, ToolSize, ToolSize);
    if (key == QLatin1String("Start"))
        drawPlay(p, r.adjusted(2, 2, -2, -2), QColor(40, 170, 60));
    else if (key == QLatin1String("Stop"))
        drawStop(p, r.adjusted(2, 2, -2, -2), QColor(200, 40, 40));
    else if (key == QLatin1String("Mute"))
        drawMute(p);
    else if (key == QLatin1String("Table"))
        drawTable(p);
    else if (key == QLatin1String("Log"))
        drawLog(p);
    else if (key == QLatin1String("Graph"))
        drawGraph(p);
    else if (key == QLatin1String("Setup"))
        drawSetup(p);
    else if (key == QLatin1String("objManager"))
        drawObjects(p);
    else
        return {};
    p.end();
    return QIcon(pm);
}

} // namespace

QIcon toolBarImage(const QString& key) {
    static QHash<QString, QIcon> cache;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, makeToolImage(key));
    return *it;
}

QIcon programIcon() {
    return toolBarImage(QStringLiteral("Graph"));
}

QPixmap playTriangle() {
    QPixmap pm = canvas(13);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPlay(p, QRectF(0, 0, 13, 13), QColor(40, 170, 60));
    return pm;
}

QPixmap stopSquare() {
    QPixmap pm = canvas(13);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawStop(p, QRectF(0, 0, 13, 13), QColor(200, 40, 40));
    return pm;
}

QIcon foldPicture(const QString& name) {
    QPixmap pm = canvas(13);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2.5, 2.5, 8, 8);
    p.setPen(QPen(QColor(120, 120, 120), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setPen(QPen(QColor(30, 30, 30), 1.2));
    if (name == QLatin1String("Fold")) {
        p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5)); // minus: click folds
    } else if (name == QLatin1String("Unfold")) {
        p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5)); // plus: click unfolds
        p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
    } else {
        // Nothing to fold: a dot in the middle of the box.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 150, 150));
        p.drawEllipse(QPointF(6.5, 6.5), 1.2, 1.2);
    }
    p.end();
    return QIcon(pm);
}

QPixmap lamp(Lamp state) {
    QPixmap pm = canvas(13);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor base(150, 150, 150);
    if (state == Lamp::Green)
        base = QColor(30, 200, 40);
    else if (state == Lamp::Red)
        base = QColor(230, 30, 30);
    QRadialGradient g(QPointF(5, 4.5), 7);
    g.setColorAt(0, base.lighter(state == Lamp::Out ? 130 : 170));
    g.setColorAt(1, base.darker(state == Lamp::Out ? 110 : 130));
    p.setPen(QPen(QColor(70, 70, 70), 1.0));
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, 11, 11));
    p.end();
    return pm;
}

} // namespace Pictures
