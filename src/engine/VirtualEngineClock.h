#pragma once

#include "EngineClock.h"

#include <QList>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

// A clock whose time moves only when it is moved: timers fire in order of their due time as it passes, and
// pauses (sleepMs) move it on without firing timers, as a blocked thread would. Tests move it by hand; a long
// run of the tool lets it jump to the next timer whenever the bus is idle, so passes follow each other without
// real waits.
// Timers are created, set and fired on one thread (the one that owns the clock); the time itself may be read
// and paused from any thread.
class VirtualEngineClock : public EngineClock {
public:
    explicit VirtualEngineClock(QDateTime start);
    ~VirtualEngineClock() override;

    std::uint32_t tickCountMs() const override { return static_cast<std::uint32_t>(m_nowMs.load()); }
    QDateTime now() const override { return m_start.addMSecs(m_nowMs.load()); }
    std::unique_ptr<CycleTimer> createTimer() override;
    void sleepMs(int ms) override;
    std::int64_t elapsedMs() const { return m_nowMs.load(); }

    // Moves time forward by ms, firing every timer that falls due on the way.
    void advance(std::int64_t ms);
    // Fires timers until none is enabled or limitMs have passed; returns false when the limit was hit.
    bool runUntilIdle(std::int64_t limitMs = 3600 * 1000);
    bool anyTimerEnabled() const;

    // From the owner's event loop on: whenever busIdle says no bus job is running or waiting for its
    // completion, jumps to the next timer and fires it.
    void runWhenIdle(std::function<bool()> busIdle);
    // Told the new time whenever it moves, before the timer that moved it fires or the pause returns: a line in
    // another process (linesim --client-clock) then sees the time pass before the bus work that follows. A pause
    // may come from the bus thread. Set before the clock runs.
    void setJumpHandler(std::function<void(std::int64_t nowMs)> handler) { m_onJump = std::move(handler); }

private:
    class Timer;
    friend class Timer;
    // Fires the earliest enabled timer due by untilMs, moving time up to its due time; false when there is none.
    bool fireNextDue(std::int64_t untilMs);
    // Moves time forward to ms; never back, even when a pause on another thread has gone past it.
    void moveTo(std::int64_t ms);
    void step();

    QDateTime m_start;
    std::atomic<std::int64_t> m_nowMs{0};
    QList<Timer*> m_timers;
    std::function<bool()> m_busIdle;
    std::function<void(std::int64_t)> m_onJump;
    std::unique_ptr<QTimer> m_driver;
};
