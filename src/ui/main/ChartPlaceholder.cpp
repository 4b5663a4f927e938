#include "ChartPlaceholder.h"

#include <QPainter>

ChartPlaceholder::ChartPlaceholder(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("GraphLiteWG1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRect plot = rect().adjusted(40, 12, -16, -24);
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    p.setPen(QColor(232, 232, 232));
    constexpr int Lines = 8;
    for (int i = 1; i < Lines; ++i) {
        const int x = plot.left() + plot.width() * i / Lines;
        const int y = plot.top() + plot.height() * i / Lines;
        p.drawLine(x, plot.top(), x, plot.bottom());
        p.drawLine(plot.left(), y, plot.right(), y);
    }
    p.setPen(QColor(150, 150, 150));
    p.drawRect(plot);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
