#include "ProgramLog.h"

#include "DataLog.h"
#include "EventList.h"
#include "FileErrorLog.h"
#include "LastValueFiles.h"
#include "LogFileWriter.h"
#include "TimerRetryScheduler.h"

ProgramLog::ProgramLog(const DeviceTable& devices, const ObjectTable& objects, const Options& options,
                       const QString& programFolder, NowFunction now, std::unique_ptr<RetryScheduler> scheduler,
                       const QLocale& locale)
    : m_now(std::move(now)) {
    if (!scheduler)
        scheduler = std::make_unique<TimerRetryScheduler>();
    m_events = std::make_unique<EventList>(m_stamp, locale);
    m_errorLog = std::make_unique<FileErrorLog>(*m_events, programFolder, m_now);
    m_writer = std::make_unique<LogFileWriter>(*m_errorLog, programFolder, std::move(scheduler));
    m_dataLog = std::make_unique<DataLog>(devices, objects, options, m_stamp, *m_writer, m_now, locale);
    m_lastValues = std::make_unique<LastValueFiles>(devices, options, *m_writer, m_now, locale);
}

ProgramLog::~ProgramLog() {
    // The writer reports through the error log and the event list, so it goes first.
    m_lastValues.reset();
    m_dataLog.reset();
    m_writer.reset();
}

void ProgramLog::stampNow() {
    m_stamp.set(m_now());
}

void ProgramLog::UpdateLog(const QString& event) {
    m_events->UpdateLog(event);
}

void ProgramLog::ReportFileError(const QString& what, std::uint32_t code, std::int16_t attempt) {
    m_errorLog->ReportFileError(what, code, attempt);
}

void ProgramLog::WriteDataLog(const QString& event) {
    m_dataLog->WriteDataLog(event);
}

bool ProgramLog::wantsPassLine(bool PassChanged) const {
    return m_dataLog->wantsPassLine(PassChanged);
}

void ProgramLog::WriteLastValue(int device, float value) {
    m_lastValues->WriteLastValue(device, value);
}

double ProgramLog::LocalUnixTime() const {
    return m_lastValues->LocalUnixTime();
}

void ProgramLog::finishPendingWrites() {
    m_writer->finishPending();
}
