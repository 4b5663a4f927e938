#pragma once

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>

// A timer of the cycle: disabled until enabled, then fires every interval until disabled, like a window timer.
// Fires on the thread that created it.
class CycleTimer {
public:
    virtual ~CycleTimer() = default;
    virtual void setInterval(int intervalMs) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    void setHandler(std::function<void()> handler) { m_handler = std::move(handler); }

protected:
    void fire() {
        if (m_handler)
            m_handler();
    }

private:
    std::function<void()> m_handler;
};

// Time as the engine sees it: the tick counter, the wall clock, timers and the retries' pauses. The program uses
// the system's; tests inject one that moves only when told.
class EngineClock {
public:
    virtual ~EngineClock() = default;
    // Milliseconds since some start, wrapping at 32 bits like the system tick counter.
    virtual std::uint32_t tickCountMs() const = 0;
    virtual QDateTime now() const = 0;
    virtual std::unique_ptr<CycleTimer> createTimer() = 0;
    // Pauses the calling thread; only the bus thread pauses.
    virtual void sleepMs(int ms) = 0;
};

// The system's clock with QTimer.
class SystemEngineClock : public EngineClock {
public:
    SystemEngineClock();
    std::uint32_t tickCountMs() const override;
    QDateTime now() const override;
    std::unique_ptr<CycleTimer> createTimer() override;
    void sleepMs(int ms) override;

private:
    std::int64_t m_startMs;
};
