#include "DateTimePattern.h"

namespace {

bool codeAt(const QString& pattern, qsizetype pos, QLatin1StringView code) {
    return pattern.mid(pos, code.size()).compare(code, Qt::CaseInsensitive) == 0;
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace DateTimePattern {

QString format(const QDate& date, const QTime& time, const QString& pattern) {
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (codeAt(pattern, i, QLatin1StringView("yyyy"))) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
            afterHour = false;
        } else if (codeAt(pattern, i, QLatin1StringView("yy"))) {
            out += twoDigits(date.year());
            i += 2;
            afterHour = false;
        } else if (codeAt(pattern, i, QLatin1StringView("dd"))) {
            out += twoDigits(date.day());
            i += 2;
            afterHour = false;
        } else if (codeAt(pattern, i, QLatin1StringView("hh"))) {
            out += twoDigits(time.hour());
            i += 2;
            afterHour = true;
        } else if (codeAt(pattern, i, QLatin1StringView("mm"))) {
            out += twoDigits(afterHour ? time.minute() : date.month());
            i += 2;
            afterHour = false;
        } else if (codeAt(pattern, i, QLatin1StringView("ss"))) {
            out += twoDigits(time.second());
            i += 2;
            afterHour = false;
        } else {
            // Separators between "hh" and "mm" keep the minutes reading.
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

QString format(const QDateTime& moment, const QString& pattern) {
    return format(moment.date(), moment.time(), pattern);
}

QString format(const QDate& date, const QString& pattern) {
    return format(date, QTime(0, 0), pattern);
}

QString format(const QTime& time, const QString& pattern) {
    return format(QDate(1899, 12, 30), time, pattern);
}

} // namespace DateTimePattern
