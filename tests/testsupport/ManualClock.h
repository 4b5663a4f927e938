#pragma once

#include "EngineClock.h"

#include <QList>

#include <algorithm>

// A clock that moves only when a test advances it; timers fire in order of their due time as it passes.
// Pauses (sleepMs) advance it without firing timers, as a blocked thread would.
class ManualClock : public EngineClock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(12, 0)))
        : m_start(start) {}

    std::uint32_t tickCountMs() const override { return static_cast<std::uint32_t>(m_nowMs); }
    QDateTime now() const override { return m_start.addMSecs(m_nowMs); }
    std::unique_ptr<CycleTimer> createTimer() override;
    void sleepMs(int ms) override {
        m_nowMs += std::max(0, ms);
        sleptMs += std::max(0, ms);
    }
    std::int64_t elapsedMs() const { return m_nowMs; }

    // Moves time forward by ms, firing every timer that falls due on the way.
    void advance(std::int64_t ms);
    // Fires timers until none is enabled or limitMs have passed; returns false when the limit was hit.
    bool runUntilIdle(std::int64_t limitMs = 3600 * 1000);
    bool anyTimerEnabled() const;

    std::int64_t sleptMs = 0;

private:
    class Timer;
    friend class Timer;
    Timer* nextDue(std::int64_t until) const;

    QDateTime m_start;
    std::int64_t m_nowMs = 0;
    QList<Timer*> m_timers;
};
