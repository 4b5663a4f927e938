#pragma once

#include "RetryScheduler.h"

#include <QObject>

// Retries on single-shot timers of the owning thread's event loop.
class TimerRetryScheduler : public QObject, public RetryScheduler {
    Q_OBJECT
public:
    using QObject::QObject;

    void callLater(int delayMs, std::function<void()> callback) override;
    void wait(int delayMs) override;
};
