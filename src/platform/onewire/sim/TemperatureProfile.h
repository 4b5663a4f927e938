#pragma once

namespace onewire {

// The temperature a simulated thermometer measures: a constant, or a sine around mean.
struct TemperatureProfile {
    double mean = 20.0;
    double amplitude = 0.0;
    double periodSeconds = 0.0; // 0: constant

    static TemperatureProfile constant(double celsius) { return {celsius, 0.0, 0.0}; }
    double at(double seconds) const;
    bool operator==(const TemperatureProfile&) const = default;
};

} // namespace onewire
