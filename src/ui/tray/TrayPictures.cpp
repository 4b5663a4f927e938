#include "TrayPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A thermometer on the left half: a tube and a bulb, with its column in `column` up to `level` (0..1).
void drawThermometer(QPainter& p, const QColor& column, double level) {
    const QColor glass(245, 245, 245);
    const QColor outline(60, 60, 70);
    QPainterPath tube;
    tube.addRoundedRect(QRectF(4.5, 0.5, 4, 11), 2, 2);
    tube.addEllipse(QRectF(2.5, 9.5, 8, 6));
    p.setPen(QPen(outline, 1.0));
    p.setBrush(glass);
    p.drawPath(tube.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(column);
    p.drawEllipse(QRectF(4, 11, 5, 4));
    const double top = 10.5 - 8.5 * level;
    p.drawRect(QRectF(5.5, top, 2, 12 - top));
}

QImage canvas() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage monitoring() {
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawThermometer(p, QColor(220, 30, 30), 0.8);
    // A green lamp: the program watches.
    p.setPen(QPen(QColor(20, 90, 20), 1.0));
    p.setBrush(QColor(40, 200, 40));
    p.drawEllipse(QRectF(10.5, 9.5, 5, 5));
    return image;
}

QImage idle() {
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawThermometer(p, QColor(150, 150, 160), 0.4);
    // Two pause bars: nothing is measured.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 80));
    p.drawRect(QRectF(11, 9, 1.6, 6));
    p.drawRect(QRectF(13.6, 9, 1.6, 6));
    return image;
}

QImage sensorError() {
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawThermometer(p, QColor(220, 30, 30), 0.5);
    // A red disc with a white exclamation mark.
    p.setPen(QPen(QColor(120, 0, 0), 1.0));
    p.setBrush(QColor(230, 20, 20));
    p.drawEllipse(QRectF(8.5, 5.5, 7, 7));
    p.setPen(QPen(Qt::white, 1.4));
    p.drawLine(QPointF(12, 7), QPointF(12, 9.6));
    p.drawPoint(QPointF(12, 11));
    return image;
}

QImage sensorOff() {
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawThermometer(p, QColor(150, 150, 160), 0.0);
    // A dark strike through: the device is switched off.
    p.setPen(QPen(QColor(30, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 1.5));
    return image;
}

} // namespace

QStringList TrayPictures::names() {
    return {QStringLiteral("DS1820"), QStringLiteral("DS1820OFF"), QStringLiteral("SensorError"),
            QStringLiteral("SensorOFF")};
}

QImage TrayPictures::image(const QString& name) {
    if (name == QLatin1String("DS1820"))
        return monitoring();
    if (name == QLatin1String("DS1820OFF"))
        return idle();
    if (name == QLatin1String("SensorError"))
        return sensorError();
    if (name == QLatin1String("SensorOFF"))
        return sensorOff();
    return {};
}

QIcon TrayPictures::icon(const QString& name) {
    const QImage picture = image(name);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}
