#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace TimeText {

// A time of day in the user's time format: the locale's long time format without its time zone, so with
// seconds, e.g. "10:33:00", "9:05:03 AM", "9時05分03秒".
QString userTime(const QTime& time, const QLocale& locale = QLocale());

// The user's time format itself, as a QTime format string.
QString userTimeFormat(const QLocale& locale = QLocale());

} // namespace TimeText
