#include "TimerRetryScheduler.h"

#include <QThread>
#include <QTimer>

void TimerRetryScheduler::callLater(int delayMs, std::function<void()> callback) {
    // This object is the timer's context: destroying it cancels what is still due.
    QTimer::singleShot(delayMs, this, std::move(callback));
}

void TimerRetryScheduler::wait(int delayMs) {
    QThread::msleep(static_cast<unsigned long>(delayMs));
}
