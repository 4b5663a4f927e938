#pragma once

// Values stored in place of a temperature or humidity that is not a measurement.
namespace ReadingCode {
constexpr float NoValue = -500.0f;
constexpr float Busy = -501.0f;
constexpr float ReadError = -502.0f;
constexpr float NoDevice = -503.0f;

// At or below this a value is a code for delivery, alarms and the chart.
constexpr float CodeLimit = -400.0f;

inline bool isCode(float v) {
    return v <= CodeLimit;
}
// At or below -500 a value counts as absent in averages and humidity.
inline bool isNoValue(float v) {
    return v <= NoValue;
}
} // namespace ReadingCode
