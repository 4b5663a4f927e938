#pragma once

#include "DataLogCellCache.h"
#include "LogClock.h"
#include "LogStamp.h"
#include "Tables.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

struct Options;
class LogFileWriter;

// The data log: one line of readings per pass, event lines and the column titles, for other programs to read.
// Reads the tables, the options and the stamp on every call; keeps only the texts of values already logged.
// UI thread only.
class DataLog {
public:
    // Every reference must outlive the data log; the clock names today's file.
    DataLog(const DeviceTable& devices, const ObjectTable& objects, const Options& options, const LogStamp& stamp,
            LogFileWriter& writer, NowFunction now = systemNow, const QLocale& locale = QLocale());

    // event: empty for a data line, else "Load", "Start", "Stop" or "Unload". Writes nothing while "SaveLog" is
    // off, so callers need not check it. Failures go to the write-error log; nothing is returned.
    void WriteDataLog(const QString& event);

    // Whether the end of a pass writes its data line: "SaveLog", and every pass or, with "LogSaveMethod" 1, only
    // a pass in which a reading changed.
    bool wantsPassLine(bool PassChanged) const;

    // The file a call writes now: the fixed name, or today's date (not the stamp) in "LogFixedNameFormat".
    QString filePath() const;
    // What a call appends, in Windows-1251 with CR LF line ends; empty when the options ask for nothing.
    QByteArray textFor(const QString& event) const;

private:
    const DeviceTable& m_devices;
    const ObjectTable& m_objects;
    const Options& m_options;
    const LogStamp& m_stamp;
    LogFileWriter& m_writer;
    NowFunction m_now;
    QLocale m_locale;
    mutable DataLogCellCache m_cells;
};
