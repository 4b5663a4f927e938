#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>

class FileErrorLog;
class NativeLogFile;
class RetryScheduler;

// One text for a log file: the data log appends (and trims a file over its limit), a last-value file is
// rewritten from the start and cut after the content.
struct LogWrite {
    enum class Kind { DataLog, LastValue };
    Kind kind = Kind::DataLog;
    QString path;
    QString folder;     // created (one level) when the path does not exist
    QByteArray bytes;   // already in the file's code page
    qint64 maxSize = 0; // data log: trim above this size (plus a thousandth); 0 = no limit
};

// Opens, writes and closes a log file on every request, with up to MaxAttempts attempts RetryDelayMs apart
// and the reports of each outcome. The first attempt runs inside write(); a file that is busy is retried from
// the scheduler, so the caller (the UI thread) never sleeps. While a file has a write waiting, newer requests
// for it join that write: data-log lines queue behind the waiting ones in order, a last value replaces the
// waiting one. A file that stays busy therefore costs one round of attempts, after which the waiting text is
// reported and dropped. Single-threaded: call from the thread that runs the scheduler.
class LogFileWriter {
public:
    static constexpr int MaxAttempts = 20;
    static constexpr int RetryDelayMs = 50;
    // Opens after more than this many attempts are reported; a missing folder is reported at this attempt.
    static constexpr int SlowAttempts = 10;

    // The program folder is the model of a new folder's permissions. Owns the scheduler.
    LogFileWriter(FileErrorLog& reports, const QString& programFolder, std::unique_ptr<RetryScheduler> scheduler);
    // Finishes what still waits (see finishPending()).
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    void write(LogWrite request);
    // Runs the remaining attempts of every waiting write at once, blocking at most one round (about a second):
    // for the program's end, so the "Unload" line is not lost to a busy file.
    void finishPending();
    bool hasPending() const { return !m_pending.empty(); }

private:
    enum class Outcome { Written, Retry, GaveUp };
    struct Pending {
        LogWrite request;
        int attempt = 0;
        std::uint32_t lastError = 0;
        std::uint64_t id = 0;
    };

    Outcome attempt(Pending& p);
    void writeOpened(NativeLogFile& file, const LogWrite& request);
    void trimAndWrite(NativeLogFile& file, qint64 size, const LogWrite& request);
    void retry(std::uint64_t id);
    void report(const LogWrite& request, const QString& what, std::uint32_t code, int attempt);

    FileErrorLog& m_reports;
    QString m_programFolder;
    std::unique_ptr<RetryScheduler> m_scheduler;
    // In order of arrival, at most one per path. A list, so that a write made from a report's signal while an
    // attempt runs leaves the entry under attempt in place.
    std::list<Pending> m_pending;
    std::uint64_t m_nextId = 1;
};
