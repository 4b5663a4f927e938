#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <cstdint>

namespace onewire {

// The time base of the simulated line, in microseconds from an arbitrary origin. Injected so that tests
// run fast and exact: a conversion of 750 ms is one advance() away.
class SimClock {
public:
    virtual ~SimClock();
    virtual std::int64_t nowUs() const = 0;
};

// Real time, for the demo line and linesim.
class SteadyClock : public SimClock {
public:
    SteadyClock();
    std::int64_t nowUs() const override;

private:
    QElapsedTimer m_timer;
};

// Time that only moves when told; safe to advance from another thread than the bus thread.
class ManualClock : public SimClock {
public:
    explicit ManualClock(std::int64_t startUs = 0)
        : m_nowUs(startUs) {}
    std::int64_t nowUs() const override { return m_nowUs.load(); }
    void advanceUs(std::int64_t us) { m_nowUs += us; }
    void advanceMs(double ms) { m_nowUs += static_cast<std::int64_t>(ms * 1000.0); }

private:
    std::atomic<std::int64_t> m_nowUs;
};

} // namespace onewire
