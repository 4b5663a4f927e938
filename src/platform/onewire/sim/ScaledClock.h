#pragma once

#include "SimClock.h"

namespace onewire {

// Real time running faster by a factor: a line served to a client on an injected clock converts in a few real
// microseconds instead of 750 ms.
class ScaledClock : public SimClock {
public:
    explicit ScaledClock(double factor)
        : m_factor(factor) {}
    std::int64_t nowUs() const override {
        return static_cast<std::int64_t>(static_cast<double>(m_real.nowUs()) * m_factor);
    }

private:
    SteadyClock m_real;
    double m_factor;
};

} // namespace onewire
