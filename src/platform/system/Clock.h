#pragma once

#include <QDateTime>

// The wall clock, so that code which shows or stamps the time can be tested at a fixed moment.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};
