#include "VirtualEngineClock.h"

#include <algorithm>

class VirtualEngineClock::Timer : public CycleTimer {
public:
    explicit Timer(VirtualEngineClock& clock)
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
    std::int64_t dueMs() const { return m_dueMs; }

    void trigger() {
        // Like a window timer: the next event is one interval after this one.
        m_dueMs = m_clock.m_nowMs + std::max(1, m_intervalMs);
        fire();
    }

private:
    VirtualEngineClock& m_clock;
    int m_intervalMs = 0;
    bool m_enabled = false;
    std::int64_t m_dueMs = 0;
};

VirtualEngineClock::VirtualEngineClock(QDateTime start, std::function<bool()> busIdle)
    : m_start(std::move(start))
    , m_busIdle(std::move(busIdle)) {
    m_driver.setSingleShot(true);
    QObject::connect(&m_driver, &QTimer::timeout, [this] { step(); });
    m_driver.start(0);
}

VirtualEngineClock::~VirtualEngineClock() = default;

void VirtualEngineClock::sleepMs(int ms) {
    if (ms <= 0)
        return;
    const std::int64_t now = m_nowMs += ms;
    if (m_onJump)
        m_onJump(now);
}

std::unique_ptr<CycleTimer> VirtualEngineClock::createTimer() {
    return std::make_unique<Timer>(*this);
}

void VirtualEngineClock::step() {
    Timer* next = nullptr;
    if (m_busIdle()) {
        for (Timer* t : m_timers) {
            if (t->isEnabled() && (!next || t->dueMs() < next->dueMs()))
                next = t;
        }
    }
    if (next) {
        const std::int64_t before = m_nowMs.load();
        m_nowMs = std::max(before, next->dueMs());
        if (m_onJump && m_nowMs.load() != before)
            m_onJump(m_nowMs.load());
        next->trigger();
    }
    // While the bus works, look again a little later instead of spinning beside it.
    m_driver.start(next ? 0 : 1);
}
