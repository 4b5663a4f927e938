#pragma once

#include <vector>

// The arithmetic of the chart's value axis and point positions, kept apart from drawing so it can be checked
// number by number. All lengths are in twips.
namespace ChartScale {

// Values at or below this are gaps (reading codes), never drawn and never part of the scale.
constexpr double GapLimit = -400.0;

inline bool isGap(double v) {
    return !(v > GapLimit);
}

struct Range {
    double low = 0;
    double high = 0;
    bool operator==(const Range&) const = default;
};

// Widens the range to hold every value with half a degree to spare. With autoScale the first value starts a new
// range; without it the host's range only grows. No value at all keeps the range as it is; a range without
// height is opened by half a degree each way.
Range fitValues(const std::vector<std::vector<double>>& series, bool autoScale, Range current);

struct Axis {
    double high = 0;  // upper end, rounded outward to a whole number
    double start = 0; // lower end, rounded outward
    double tick = 0;  // value step between labelled ticks
    bool operator==(const Axis&) const = default;
};

// Outward rounding (truncation toward zero, then one step out) and the tick step for labelRows rows of labels:
// the whole part of the span per row, made even when above 1, and 0.5 when it comes out as 0.
Axis axisFor(Range range, double labelRows);

// The tick values from the axis start up to its top; empty when the step cannot advance.
std::vector<double> tickValues(const Axis& axis);

// Horizontal position of point j of count between left and right; a single point sits at the left edge.
double pointX(double left, double right, int count, int j);

// Height of a value above the bottom: bottom - span * (v - start) / (high - start).
double valueY(double top, double bottom, const Axis& axis, double value);

// Round to the nearest whole number, ties to even.
int roundEven(double v);

} // namespace ChartScale
