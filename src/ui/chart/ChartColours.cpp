#include "ChartColours.h"

#include <QPalette>

#include <array>

namespace ChartColours {

namespace {

constexpr std::int32_t bgr(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

} // namespace

QColor toQColor(std::int32_t stored, const QPalette& palette) {
    const auto u = static_cast<std::uint32_t>(stored);
    if ((u & 0xFF000000u) == 0x80000000u) {
        // The few system colours a chart is given; others fall back to the window's own.
        switch (u & 0xFFu) {
        case 0x0F:
            return palette.color(QPalette::Button);
        case 0x12:
            return palette.color(QPalette::ButtonText);
        case 0x05:
            return palette.color(QPalette::Base);
        case 0x08:
            return palette.color(QPalette::Text);
        default:
            return palette.color(QPalette::Window);
        }
    }
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

std::int32_t fromQColor(const QColor& c) {
    return bgr(c.red(), c.green(), c.blue());
}

std::int32_t paletteColour(int n) {
    static constexpr std::array<std::int32_t, 16> Colours = {
        bgr(0, 0, 0),     bgr(0, 0, 128),     bgr(0, 128, 0),     bgr(0, 128, 128),   bgr(128, 0, 0), bgr(128, 0, 128),
        bgr(128, 128, 0), bgr(192, 192, 192), bgr(128, 128, 128), bgr(0, 0, 255),     bgr(0, 255, 0), bgr(0, 255, 255),
        bgr(255, 0, 0),   bgr(255, 0, 255),   bgr(255, 255, 0),   bgr(255, 255, 255),
    };
    return Colours[static_cast<std::size_t>(n & 15)];
}

} // namespace ChartColours
