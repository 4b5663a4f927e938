#pragma once

#include "EngineClock.h"

#include <QList>
#include <QTimer>

#include <atomic>
#include <functional>

// An injected clock for long runs: time stands still while the bus works and jumps to the next timer as soon as
// the bus is idle, so passes follow each other without real waits. Pauses of the bus thread move it forward.
class VirtualEngineClock : public EngineClock {
public:
    // busIdle: whether no bus job is running or waiting for its completion; time only jumps then.
    VirtualEngineClock(QDateTime start, std::function<bool()> busIdle);
    ~VirtualEngineClock() override;

    std::uint32_t tickCountMs() const override { return static_cast<std::uint32_t>(m_nowMs.load()); }
    QDateTime now() const override { return m_start.addMSecs(m_nowMs.load()); }
    std::unique_ptr<CycleTimer> createTimer() override;
    void sleepMs(int ms) override;
    std::int64_t elapsedMs() const { return m_nowMs.load(); }
    // Told the new time whenever it jumps, before the timer that made it jump fires or the sleep returns: a line in
    // another process (linesim --client-clock) then sees the time pass before the bus work that follows. A sleep
    // may come from the bus thread.
    void setJumpHandler(std::function<void(std::int64_t nowMs)> handler) { m_onJump = std::move(handler); }

private:
    class Timer;
    friend class Timer;
    void step();

    QDateTime m_start;
    std::function<bool()> m_busIdle;
    std::function<void(std::int64_t)> m_onJump;
    std::atomic<std::int64_t> m_nowMs{0};
    QList<Timer*> m_timers;
    QTimer m_driver;
};
