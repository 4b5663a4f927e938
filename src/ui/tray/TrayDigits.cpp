#include "TrayDigits.h"

#include "NumberFormat.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

// Rows of each glyph, top first; bit 3 is the glyph's left column.
constexpr std::array<std::array<quint8, 8>, 10> Glyphs = {{
    {0b0110, 0b1001, 0b1001, 0b1001, 0b1001, 0b1001, 0b1001, 0b0110}, // 0
    {0b0001, 0b0011, 0b0101, 0b0001, 0b0001, 0b0001, 0b0001, 0b0001}, // 1
    {0b1110, 0b0001, 0b0001, 0b0001, 0b0010, 0b0100, 0b1000, 0b1111}, // 2
    {0b1110, 0b0001, 0b0001, 0b0110, 0b0001, 0b0001, 0b0001, 0b1110}, // 3
    {0b1001, 0b1001, 0b1001, 0b1111, 0b0001, 0b0001, 0b0001, 0b0001}, // 4
    {0b1111, 0b1000, 0b1000, 0b1110, 0b0001, 0b0001, 0b0001, 0b1110}, // 5
    {0b0111, 0b1000, 0b1000, 0b1110, 0b1001, 0b1001, 0b1001, 0b0110}, // 6
    {0b1111, 0b0001, 0b0001, 0b0001, 0b0010, 0b0100, 0b0100, 0b0100}, // 7
    {0b0110, 0b1001, 0b1001, 0b0110, 0b1001, 0b1001, 0b1001, 0b0110}, // 8
    {0b0110, 0b1001, 0b1001, 0b0111, 0b0001, 0b0001, 0b0001, 0b1110}, // 9
}};

constexpr int GlyphTop = 6;

struct Pixel {
    int x;
    int y;
};

// Unit signs in rows 1..4.
constexpr Pixel Ring[] = {{12, 1}, {13, 1}, {11, 2}, {14, 2}, {11, 3}, {14, 3}, {12, 4}, {13, 4}};
constexpr Pixel PercentSign[] = {{4, 1}, {5, 1}, {9, 1}, {12, 1}, {13, 1}, {3, 2}, {6, 2}, {9, 2}, {11, 2}, {14, 2},
                                 {3, 3}, {6, 3}, {8, 3}, {11, 3}, {14, 3}, {4, 4}, {5, 4}, {8, 4}, {12, 4}, {13, 4}};

void drawGlyph(QImage& image, int digit, int x, QRgb fore) {
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 4; ++col)
            if (Glyphs[digit][row] & (0b1000 >> col))
                image.setPixel(x + col, GlyphTop + row, fore);
}

void drawComma(QImage& image, int x, QRgb fore) {
    image.setPixel(x + 1, 13, fore);
    image.setPixel(x + 1, 14, fore);
    image.setPixel(x, 15, fore);
}

void drawPixelFont(QImage& image, double v, QRgb fore) {
    const TrayDigits::Parts parts = TrayDigits::split(v);
    // Three digits are as many as the picture holds; larger values do not come from the thermometers.
    const int i = std::min(parts.integer, 999);
    const int d = parts.decimal;
    if (i >= 100) {
        drawGlyph(image, i / 100, 1, fore);
        drawGlyph(image, i / 10 % 10, 6, fore);
        drawGlyph(image, i % 10, 11, fore);
    } else if (i >= 10 && d != 0) {
        drawGlyph(image, i / 10, 0, fore);
        drawGlyph(image, i % 10, 5, fore);
        drawComma(image, 9, fore);
        drawGlyph(image, d, 12, fore);
    } else if (i >= 10) {
        drawGlyph(image, i / 10, 3, fore);
        drawGlyph(image, i % 10, 8, fore);
    } else if (d != 0) {
        drawGlyph(image, i, 3, fore);
        drawComma(image, 7, fore);
        drawGlyph(image, d, 10, fore);
    } else {
        drawGlyph(image, i, 6, fore);
    }
}

void drawWithFont(QImage& image, double v, QRgb fore, QFont font) {
    const QString text = QLatin1Char(' ') + Numbers::floatText(static_cast<float>(v));
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(QColor::fromRgb(fore));
    const QFontMetrics metrics(font, &image);
    const int left = (TrayDigits::Size - metrics.horizontalAdvance(text)) / 2 - 2;
    p.drawText(left, 5 + metrics.ascent(), text);
}

} // namespace

TrayDigits::Parts TrayDigits::split(double value) {
    Parts parts;
    double whole = std::floor(value);
    // A tie goes to the even digit; 10 carries into the integer part.
    int decimal = static_cast<int>(std::nearbyint((value - whole) * 10.0));
    if (decimal >= 10) {
        whole += 1;
        decimal = 0;
    }
    parts.integer = static_cast<int>(whole);
    parts.decimal = decimal;
    return parts;
}

QImage TrayDigits::paint(float value, Unit unit, QRgb fore, QRgb back, const std::optional<QFont>& font) {
    QImage image(Size, Size, QImage::Format_RGB32);
    image.fill(back);
    if (unit == Unit::Celsius) {
        for (const Pixel& px : Ring)
            image.setPixel(px.x, px.y, fore);
    } else {
        for (const Pixel& px : PercentSign)
            image.setPixel(px.x, px.y, fore);
    }
    float magnitude = value;
    if (magnitude < 0) {
        for (int x = 1; x <= 4; ++x)
            image.setPixel(x, 2, fore);
        magnitude = -magnitude;
    }
    // Compared in single precision: the reading 99.9 is stored a little above 99.9 and must keep its decimal.
    double v = magnitude;
    if (magnitude > 99.9f)
        v = std::round(v);
    // Nothing the thermometers give comes near this, but a wild value must not overflow the digit arithmetic.
    if (!std::isfinite(v) || v > 999.0)
        v = 999.0;
    if (font)
        drawWithFont(image, v, fore, *font);
    else
        drawPixelFont(image, v, fore);
    return image;
}

QImage TrayDigits::withTransparency(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if ((out.pixel(x, y) | 0xFF000000) == TransparentKey)
                out.setPixel(x, y, qRgba(0, 0, 0, 0));
            else
                out.setPixel(x, y, out.pixel(x, y) | 0xFF000000);
    return out;
}

std::optional<QFont> TrayDigits::systemSmallFont() {
    const QStringList families = QFontDatabase::families();
    const QString wanted = QStringLiteral("Small Fonts");
    QString chosen;
    if (families.contains(wanted, Qt::CaseInsensitive)) {
        chosen = wanted;
    } else {
        // Any bitmap family that has a size small enough for the picture stands in for it.
        for (const QString& family : families) {
            if (QFontDatabase::isSmoothlyScalable(family))
                continue;
            const QList<int> sizes = QFontDatabase::pointSizes(family);
            if (std::any_of(sizes.begin(), sizes.end(), [](int s) { return s > 0 && s <= 8; })) {
                chosen = family;
                break;
            }
        }
    }
    if (chosen.isEmpty())
        return std::nullopt;
    QFont font(chosen);
    font.setPointSize(7);
    return font;
}
