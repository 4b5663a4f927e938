#pragma once

#include <QColor>

#include <cstdint>

class QPalette;

// Colours as the program keeps them (0x00BBGGRR, red in the low byte; &H800000nn for a system colour) and as Qt
// draws them.
namespace ChartColours {

QColor toQColor(std::int32_t stored, const QPalette& palette);
std::int32_t fromQColor(const QColor& colour);
// Colour n (0..15) of the classic 16-colour text-mode palette: 0 black, 1 blue, ... 15 bright white.
std::int32_t paletteColour(int n);

} // namespace ChartColours
