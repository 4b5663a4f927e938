#pragma once

#include <QRect>

class QWidget;

// Window geometry is kept in twips (1/1440 inch); widgets are placed in pixels. The scale comes from the
// screen's logical DPI, so 96 DPI gives 15 twips per pixel.
class Twips {
public:
    explicit Twips(double logicalDpi = 96.0);
    static Twips forWidget(const QWidget* widget);

    double twipsPerPixel() const { return 1440.0 / m_dpi; }
    int toPixels(int twips) const;
    int toTwips(int pixels) const;
    QRect toPixels(const QRect& twipRect) const;

private:
    double m_dpi;
};
