#include "VirtualEngineClock.h"

#include <QTimer>

#include <algorithm>
#include <limits>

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
            m_dueMs = m_clock.elapsedMs() + std::max(0, m_intervalMs);
    }
    int interval() const override { return m_intervalMs; }
    void setEnabled(bool enabled) override {
        if (enabled && !m_enabled)
            m_dueMs = m_clock.elapsedMs() + std::max(0, m_intervalMs);
        m_enabled = enabled;
    }
    bool isEnabled() const override { return m_enabled; }
    std::int64_t dueMs() const { return m_dueMs; }

    void trigger() {
        // Like a window timer: the next event is one interval after this one.
        m_dueMs = m_clock.elapsedMs() + std::max(1, m_intervalMs);
        fire();
    }

private:
    VirtualEngineClock& m_clock;
    int m_intervalMs = 0;
    bool m_enabled = false;
    std::int64_t m_dueMs = 0;
};

VirtualEngineClock::VirtualEngineClock(QDateTime start)
    : m_start(std::move(start)) {}

VirtualEngineClock::~VirtualEngineClock() = default;

std::unique_ptr<CycleTimer> VirtualEngineClock::createTimer() {
    return std::make_unique<Timer>(*this);
}

void VirtualEngineClock::sleepMs(int ms) {
    if (ms <= 0)
        return;
    const std::int64_t now = m_nowMs += ms;
    if (m_onJump)
        m_onJump(now);
}

void VirtualEngineClock::moveTo(std::int64_t ms) {
    std::int64_t current = m_nowMs.load();
    while (current < ms && !m_nowMs.compare_exchange_weak(current, ms)) {
    }
    if (m_onJump && current < ms)
        m_onJump(ms);
}

bool VirtualEngineClock::fireNextDue(std::int64_t untilMs) {
    Timer* next = nullptr;
    for (Timer* t : m_timers) {
        if (t->isEnabled() && t->dueMs() <= untilMs && (!next || t->dueMs() < next->dueMs()))
            next = t;
    }
    if (!next)
        return false;
    moveTo(next->dueMs());
    next->trigger();
    return true;
}

void VirtualEngineClock::advance(std::int64_t ms) {
    const std::int64_t until = elapsedMs() + ms;
    while (fireNextDue(until)) {
    }
    moveTo(until);
}

bool VirtualEngineClock::anyTimerEnabled() const {
    return std::any_of(m_timers.begin(), m_timers.end(), [](Timer* t) { return t->isEnabled(); });
}

bool VirtualEngineClock::runUntilIdle(std::int64_t limitMs) {
    const std::int64_t until = elapsedMs() + limitMs;
    while (fireNextDue(until)) {
    }
    return !anyTimerEnabled();
}

void VirtualEngineClock::runWhenIdle(std::function<bool()> busIdle) {
    m_busIdle = std::move(busIdle);
    m_driver = std::make_unique<QTimer>();
    m_driver->setSingleShot(true);
    QObject::connect(m_driver.get(), &QTimer::timeout, [this] { step(); });
    m_driver->start(0);
}

void VirtualEngineClock::step() {
    const bool fired = m_busIdle() && fireNextDue(std::numeric_limits<std::int64_t>::max());
    // While the bus works, look again a little later instead of spinning beside it.
    m_driver->start(fired ? 0 : 1);
}
