#pragma once

#include "LogClock.h"
#include "Tables.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

struct Options;
class LogFileWriter;

// One small text file per device that holds its latest temperature, optionally after a Unix-style time stamp,
// for other programs to read: "LogFileDir" + "LastValues" + the ROM in hex + ".txt". UI thread only.
class LastValueFiles {
public:
    // Every reference must outlive this object; the clock gives the time stamps.
    LastValueFiles(const DeviceTable& devices, const Options& options, LogFileWriter& writer,
                   NowFunction now = systemNow, const QLocale& locale = QLocale());

    // Rewrites the device's file with value (already rounded by the caller), without a line break; does
    // nothing for a device without SaveLastValue. Failures go to the write-error log.
    void WriteLastValue(int device, float value);

    // Seconds since 1970 of the local clock read as if it were UTC, with the four-year leap rule alone (exact
    // for 1970..2099).
    double LocalUnixTime() const;
    static double LocalUnixTime(const QDate& date, const QTime& time);

    QString folder() const;
    QString filePath(const DeviceRecord& device) const;
    // The value's default text with the locale's decimal sign, after the time stamp and a blank when the
    // device asks for LastValueUnixTime.
    QByteArray content(const DeviceRecord& device, float value) const;

private:
    const DeviceTable& m_devices;
    const Options& m_options;
    LogFileWriter& m_writer;
    NowFunction m_now;
    QLocale m_locale;
};
