#pragma once

#include <QFont>
#include <QImage>
#include <QRgb>

#include <optional>

// Paints a reading into the 16 x 16 tray picture: the unit sign at the top, a minus sign for a negative value,
// and the digits in our 4 x 8 pixel font, or in a small bitmap font of the system when one is asked for.
class TrayDigits {
public:
    enum class Unit { Celsius, Percent };

    static constexpr int Size = 16;
    // Pixels of this colour become transparent in the icon.
    static constexpr QRgb TransparentKey = 0xFFC0C0C0;

    // The opaque picture; `font` replaces the pixel font for the digits when given.
    static QImage paint(float value, Unit unit, QRgb fore, QRgb back, const std::optional<QFont>& font = {});
    // The picture as the icon shows it: every light-grey pixel transparent, all others opaque.
    static QImage withTransparency(const QImage& image);

    // The small bitmap-like font of the system for the digits: "Small Fonts" when installed, else another small
    // bitmap family; nothing when the system has none (the pixel font is used then).
    static std::optional<QFont> systemSmallFont();

    // The integer part and first decimal the pixel font shows for a value of 0 or more; a first decimal that
    // rounds up to 10 carries into the integer part.
    struct Parts {
        int integer = 0;
        int decimal = 0;
    };
    static Parts split(double value);
};
