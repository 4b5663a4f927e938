#include "PixelRaster.h"

#include <QImage>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Rounds a / b down, b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

bool PixelRaster::suits(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return !image.isNull();
    default:
        return false;
    }
}

PixelRaster::PixelRaster(QImage& image)
    : m_bits(image.bits())
    , m_stride(image.bytesPerLine())
    , m_width(image.width())
    , m_height(image.height()) {}

void PixelRaster::fillRect(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width);
    y1 = std::min(y1, m_height);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int y = y0; y < y1; ++y)
        std::fill(row(y) + x0, row(y) + x1, m_colour);
}

std::int64_t PixelRaster::pixelOf(double v) {
    constexpr double Limit = 1 << 28;
    if (std::isnan(v))
        return -static_cast<std::int64_t>(Limit);
    return static_cast<std::int64_t>(std::floor(std::clamp(v, -Limit, Limit)));
}

void PixelRaster::fillArea(const QRectF& r) {
    const QRectF n = r.normalized();
    fillRect(int(pixelOf(n.left() + 0.5)), int(pixelOf(n.top() + 0.5)), int(pixelOf(n.right() + 0.5)),
             int(pixelOf(n.bottom() + 0.5)));
}

void PixelRaster::horizontalLine(int x0, int x1, int y) {
    if (x0 > x1)
        std::swap(x0, x1);
    fillRect(x0, y, x1 + 1, y + 1);
}

void PixelRaster::verticalLine(int x, int y0, int y1) {
    if (y0 > y1)
        std::swap(y0, y1);
    fillRect(x, y0, x + 1, y1 + 1);
}

void PixelRaster::line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    // Always from the lower end of the longer axis, so both directions round alike.
    if (xMajor ? x0 > x1 : y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // The longer axis is u, the other v; each step along u moves v by dv / du, rounded half up.
    const std::int64_t u0 = xMajor ? x0 : y0;
    const std::int64_t v0 = xMajor ? y0 : x0;
    const std::int64_t du = xMajor ? x1 - x0 : y1 - y0;
    const std::int64_t dv = xMajor ? y1 - y0 : x1 - x0;
    const std::int64_t uLimit = xMajor ? m_width : m_height;
    const std::int64_t vLimit = xMajor ? m_height : m_width;
    // Only the steps inside the image along u are walked, however far the ends lie outside.
    const std::int64_t first = std::max<std::int64_t>(0, -u0);
    const std::int64_t last = std::min<std::int64_t>(du, uLimit - 1 - u0);
    for (std::int64_t k = first; k <= last; ++k) {
        const std::int64_t v = du == 0 ? v0 : v0 + floorDiv(2 * k * dv + du, 2 * du);
        if (v < 0 || v >= vLimit)
            continue;
        const std::int64_t u = u0 + k;
        if (xMajor)
            row(int(v))[u] = m_colour;
        else
            row(int(u))[v] = m_colour;
    }
}
