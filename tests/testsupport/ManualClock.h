#pragma once

#include "VirtualEngineClock.h"

#include <algorithm>

// The engine's virtual clock as tests use it: it moves only when a test advances it, from a fixed start, and it
// adds up the pauses the code under test took.
class ManualClock : public VirtualEngineClock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(12, 0)))
        : VirtualEngineClock(std::move(start)) {}

    void sleepMs(int ms) override {
        VirtualEngineClock::sleepMs(ms);
        sleptMs += std::max(0, ms);
    }

    std::int64_t sleptMs = 0;
};
