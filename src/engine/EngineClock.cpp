#include "EngineClock.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

namespace {

class QtCycleTimer : public CycleTimer {
public:
    QtCycleTimer() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }
    void setInterval(int intervalMs) override { m_timer.setInterval(intervalMs); }
    int interval() const override { return m_timer.interval(); }
    void setEnabled(bool enabled) override {
        if (enabled && !m_timer.isActive())
            m_timer.start();
        else if (!enabled)
            m_timer.stop();
    }
    bool isEnabled() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

std::int64_t monotonicMs() {
    return QDeadlineTimer::current().deadline();
}

} // namespace

SystemEngineClock::SystemEngineClock()
    : m_startMs(monotonicMs()) {}

std::uint32_t SystemEngineClock::tickCountMs() const {
    return static_cast<std::uint32_t>(monotonicMs() - m_startMs);
}

QDateTime SystemEngineClock::now() const {
    return QDateTime::currentDateTime();
}

std::unique_ptr<CycleTimer> SystemEngineClock::createTimer() {
    return std::make_unique<QtCycleTimer>();
}

void SystemEngineClock::sleepMs(int ms) {
    QThread::msleep(static_cast<unsigned long>(qMax(0, ms)));
}
