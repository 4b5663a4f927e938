#include "SimClock.h"

namespace onewire {

SimClock::~SimClock() = default;

SteadyClock::SteadyClock() {
    m_timer.start();
}

std::int64_t SteadyClock::nowUs() const {
    return m_timer.nsecsElapsed() / 1000;
}

} // namespace onewire
