#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// StampDate and StampTime: the moment of the most recent load, start, stop or completed pass. The event list
// and the data log print them; the main window and the cycle set them. Unset they hold the zero moment of the
// stored date type (30.12.1899 00:00:00).
struct LogStamp {
    QDate StampDate{1899, 12, 30};
    QTime StampTime{0, 0};

    void set(const QDateTime& moment) {
        StampTime = moment.time();
        StampDate = moment.date();
    }
};
