#pragma once

#include <QDateTime>
#include <QString>

// The date and time patterns of the log options ("dd.mm.yy", "hh:mm:ss", "yyyymmdd", ...). Codes: "dd" day,
// "mm" month, or minutes right after an "hh" code, "yy" and "yyyy" year, "hh" hour (0..23), "ss" seconds, all
// with leading zeros and in either case. Every other character, single code letters included, is copied.
namespace DateTimePattern {

// Date and time are taken apart, never through a time zone, so no daylight-saving rule moves an hour.
QString format(const QDate& date, const QTime& time, const QString& pattern);
QString format(const QDateTime& moment, const QString& pattern);
// A date alone counts as midnight, a time alone as a moment of 30.12.1899, as the stored date type has it.
QString format(const QDate& date, const QString& pattern);
QString format(const QTime& time, const QString& pattern);

} // namespace DateTimePattern
