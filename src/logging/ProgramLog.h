#pragma once

#include "LogClock.h"
#include "LogStamp.h"
#include "Tables.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <memory>

struct Options;
class DataLog;
class EventList;
class FileErrorLog;
class LastValueFiles;
class LogFileWriter;
class RetryScheduler;

// The program's logs in one place: the stamp (StampDate, StampTime), the session event list, the write-error
// log, the data log and the last-value files. The main window owns one for the whole run and hands it to the
// engine. Everything runs on the UI thread; the tables, the options and the program folder are read on every
// call, so changes made by dialogs show at once.
class ProgramLog {
public:
    // scheduler: null for the event-loop timers of the program; tests pass a scheduler they drive.
    ProgramLog(const DeviceTable& devices, const ObjectTable& objects, const Options& options,
               const QString& programFolder, NowFunction now = systemNow,
               std::unique_ptr<RetryScheduler> scheduler = nullptr, const QLocale& locale = QLocale());
    // Finishes writes still waiting for a busy file (at most about a second).
    ~ProgramLog();
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    LogStamp& stamp() { return m_stamp; }
    const LogStamp& stamp() const { return m_stamp; }
    // StampTime and StampDate = now (load, start, stop, end of a pass).
    void stampNow();

    // The model of the event-list pane.
    EventList& eventList() { return *m_events; }

    void UpdateLog(const QString& event);
    void ReportFileError(const QString& what, std::uint32_t code, std::int16_t attempt);
    void WriteDataLog(const QString& event);
    bool wantsPassLine(bool PassChanged) const;
    void WriteLastValue(int device, float value);
    double LocalUnixTime() const;

    // Before the program ends (after the "Unload" line): runs what still waits for a busy file at once.
    void finishPendingWrites();

    DataLog& dataLog() { return *m_dataLog; }
    LastValueFiles& lastValues() { return *m_lastValues; }
    FileErrorLog& errorLog() { return *m_errorLog; }

private:
    LogStamp m_stamp;
    std::unique_ptr<EventList> m_events;
    std::unique_ptr<FileErrorLog> m_errorLog;
    std::unique_ptr<LogFileWriter> m_writer;
    std::unique_ptr<DataLog> m_dataLog;
    std::unique_ptr<LastValueFiles> m_lastValues;
    NowFunction m_now;
};
