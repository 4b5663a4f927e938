#pragma once

#include "system/Clock.h"

// A clock that shows the time the test sets.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 12, 14), QTime(10, 33, 0)))
        : time(std::move(start)) {}
    QDateTime now() const override { return time; }
    QDateTime time;
};
