#pragma once

#include "RetryScheduler.h"

#include <QList>

#include <functional>

// Keeps the writer's retries until the test runs them, so a busy file is retried without real waiting.
class ManualRetryScheduler : public RetryScheduler {
public:
    void callLater(int delayMs, std::function<void()> callback) override {
        delays.append(delayMs);
        due.append(std::move(callback));
    }
    void wait(int delayMs) override { waits.append(delayMs); }

    // Runs the callbacks due now (those they schedule wait for the next call); false when none was due.
    bool runDue() {
        if (due.isEmpty())
            return false;
        const QList<std::function<void()>> now = std::exchange(due, {});
        for (const auto& callback : now)
            callback();
        return true;
    }

    QList<std::function<void()>> due;
    QList<int> delays;
    QList<int> waits;
};
