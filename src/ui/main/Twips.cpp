#include "Twips.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

Twips::Twips(double logicalDpi)
    : m_dpi(logicalDpi > 0 ? logicalDpi : 96.0) {}

Twips Twips::forWidget(const QWidget* widget) {
    const QScreen* screen = widget ? widget->screen() : nullptr;
    return Twips(screen ? screen->logicalDotsPerInchY() : 96.0);
}

int Twips::toPixels(int twips) const {
    return static_cast<int>(std::lround(twips * m_dpi / 1440.0));
}

int Twips::toTwips(int pixels) const {
    return static_cast<int>(std::lround(pixels * 1440.0 / m_dpi));
}

QRect Twips::toPixels(const QRect& r) const {
    // Edges are converted, not sizes, so adjacent panes stay adjacent after rounding.
    const int left = toPixels(r.left());
    const int top = toPixels(r.top());
    const int right = toPixels(r.left() + r.width());
    const int bottom = toPixels(r.top() + r.height());
    return QRect(left, top, right - left, bottom - top);
}
