#pragma once

#include <QDateTime>

#include <functional>

// The local date and time as the logs see it. Injected so tests run on a fixed clock.
using NowFunction = std::function<QDateTime()>;

inline QDateTime systemNow() {
    return QDateTime::currentDateTime();
}
