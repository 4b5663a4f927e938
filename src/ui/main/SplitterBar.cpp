#include "SplitterBar.h"

#include "FormLayout.h"
#include "Twips.h"

#include <QMouseEvent>
#include <QPainter>

SplitterBar::SplitterBar(QWidget* parent)
    : QWidget(parent) {
    setCursor(Qt::SizeVerCursor);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    grabMouse();
    raise();
    m_dragging = true;
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !parentWidget())
        return;
    const Twips twips = Twips::forWidget(this);
    const int pointerY = twips.toTwips(mapToParent(event->position().toPoint()).y());
    m_topTwips = FormLayout::dragTop(pointerY, twips.toTwips(parentWidget()->height()));
    move(x(), twips.toPixels(m_topTwips));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    releaseMouse();
    m_dragging = false;
    emit dragFinished();
}

void SplitterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // A faint groove so the bar can be found.
    const int mid = height() / 2;
    p.setPen(palette().mid().color());
    p.drawLine(0, mid - 1, width(), mid - 1);
    p.setPen(palette().light().color());
    p.drawLine(0, mid, width(), mid);
}
