#include "SeriesColour.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>

std::int32_t RandomSeriesColour(QRandomGenerator& random) {
    const auto draw = [&random](double scale, double offset) {
        return static_cast<int>(std::floor(random.generateDouble() * scale + offset));
    };
    const int r = draw(150, 50);
    const int g = draw(150, 100);
    const int b = draw(150, 100);
    return r | (g << 8) | (b << 16);
}

std::int32_t RandomSeriesColour() {
    // Seeded once from the clock: devices added in the same moment still get colours of their own.
    static QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    return RandomSeriesColour(random);
}
