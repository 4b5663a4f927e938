#include "TemperatureProfile.h"

#include <cmath>
#include <numbers>

namespace onewire {

double TemperatureProfile::at(double seconds) const {
    if (periodSeconds <= 0.0 || amplitude == 0.0)
        return mean;
    return mean + amplitude * std::sin(2.0 * std::numbers::pi * seconds / periodSeconds);
}

} // namespace onewire
