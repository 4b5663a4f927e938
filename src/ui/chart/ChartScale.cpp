#include "ChartScale.h"

#include <cmath>

namespace ChartScale {

Range fitValues(const std::vector<std::vector<double>>& series, bool autoScale, Range current) {
    Range r = current;
    bool first = autoScale;
    for (const auto& values : series) {
        for (double v : values) {
            if (isGap(v))
                continue;
            if (first) {
                r.high = v + 0.5;
                r.low = v - 0.5;
                first = false;
            }
            if (r.high < v + 0.5)
                r.high = v + 0.5;
            if (r.low > v - 0.5)
                r.low = v - 0.5;
        }
    }
    if (r.high == r.low) {
        r.high += 0.5;
        r.low -= 0.5;
    }
    return r;
}

Axis axisFor(Range range, double labelRows) {
    Axis a;
    a.high = range.high;
    if (std::trunc(a.high) != a.high)
        a.high = std::trunc(a.high) + 1;
    a.start = range.low;
    if (std::trunc(a.start) != a.start)
        a.start = std::trunc(a.start) - 1;
    double t = 0;
    // A surface too small for one row of labels gets one tick per whole span.
    const double perRow = labelRows > 0 ? (a.high - a.start) / labelRows : a.high - a.start;
    if (std::isfinite(perRow))
        t = std::trunc(perRow);
    if (t > 1 && std::fmod(t, 2.0) != 0)
        t -= 1;
    if (t == 0)
        t = 0.5;
    a.tick = t;
    return a;
}

std::vector<double> tickValues(const Axis& axis) {
    std::vector<double> ticks;
    if (!(axis.tick > 0) || !std::isfinite(axis.start) || !std::isfinite(axis.high))
        return ticks;
    // Counted, not summed, so a long axis does not drift; the cap keeps a broken range from stalling a repaint.
    constexpr int MaxTicks = 10000;
    for (int i = 0; i < MaxTicks; ++i) {
        const double v = axis.start + axis.tick * i;
        if (v > axis.high)
            break;
        ticks.push_back(v);
    }
    return ticks;
}

double pointX(double left, double right, int count, int j) {
    if (count < 2)
        return left;
    return left + (right - left) / (count - 1) * j;
}

double valueY(double top, double bottom, const Axis& axis, double value) {
    const double span = axis.high - axis.start;
    if (span == 0)
        return bottom;
    return bottom - (bottom - top) * (value - axis.start) / span;
}

int roundEven(double v) {
    return static_cast<int>(std::nearbyint(v));
}

} // namespace ChartScale
