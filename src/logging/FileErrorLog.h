#pragma once

#include "LogClock.h"

#include <QString>

#include <cstdint>

class EventList;

// The write-error log "Orvalis.log" in the program folder: every file-writing problem of the data log and of
// the last-value files goes to the event list and, dated with the moment of writing, to this file, so that
// such problems outlive the run. Used on the UI thread.
class FileErrorLog {
public:
    FileErrorLog(EventList& events, const QString& programFolder, NowFunction now = systemNow);

    // " - " + what + " (" + code + ") " + system text + " TryCounter=" + attempt goes to the event list, then as
    // a dated line to the write-error log. A log that cannot be written loses only its line; nothing is raised.
    void ReportFileError(const QString& what, std::uint32_t code, std::int16_t attempt);

    static QString reportText(const QString& what, std::uint32_t code, std::int16_t attempt);
    QString filePath() const;

private:
    EventList& m_events;
    QString m_programFolder;
    NowFunction m_now;
};
