#include "ManualClock.h"

class ManualClock::Timer : public CycleTimer {
public:
    explicit Timer(ManualClock& clock)
        : m_clock(clock) {
        m_clock.m_timers.append(this);
    }
    ~Timer() override { m_clock.m_timers.removeOne(this); }
    void setInterval(int intervalMs) override {
        m_intervalMs = intervalMs;
        if (m_enabled)
            m_dueMs = m_clock.m_nowMs + std::max(0, m_intervalMs);
    }
    int interval() const override { return m_intervalMs; }
    void setEnabled(bool enabled) override {
        if (enabled && !m_enabled)
            m_dueMs = m_clock.m_nowMs + std::max(0, m_intervalMs);
        m_enabled = enabled;
    }
    bool isEnabled() const override { return m_enabled; }

    void trigger() {
        m_dueMs = m_clock.m_nowMs + std::max(1, m_intervalMs);
        fire();
    }
    std::int64_t dueMs() const { return m_dueMs; }

private:
    ManualClock& m_clock;
    int m_intervalMs = 0;
    bool m_enabled = false;
    std::int64_t m_dueMs = 0;
};

std::unique_ptr<CycleTimer> ManualClock::createTimer() {
    return std::make_unique<Timer>(*this);
}

ManualClock::Timer* ManualClock::nextDue(std::int64_t until) const {
    Timer* best = nullptr;
    for (Timer* t : m_timers) {
        if (t->isEnabled() && t->dueMs() <= until && (!best || t->dueMs() < best->dueMs()))
            best = t;
    }
    return best;
}

void ManualClock::advance(std::int64_t ms) {
    const std::int64_t until = m_nowMs + ms;
    while (Timer* t = nextDue(until)) {
        m_nowMs = std::max(m_nowMs, t->dueMs());
        t->trigger();
    }
    m_nowMs = std::max(m_nowMs, until);
}

bool ManualClock::anyTimerEnabled() const {
    return std::any_of(m_timers.begin(), m_timers.end(), [](Timer* t) { return t->isEnabled(); });
}

bool ManualClock::runUntilIdle(std::int64_t limitMs) {
    const std::int64_t until = m_nowMs + limitMs;
    while (Timer* t = nextDue(until)) {
        m_nowMs = std::max(m_nowMs, t->dueMs());
        t->trigger();
    }
    return !anyTimerEnabled();
}
