#include "LogFileWriter.h"

#include "FileErrorLog.h"
#include "LoggingLog.h"
#include "NativeLogFile.h"
#include "RetryScheduler.h"

#include <algorithm>

namespace {

// Report texts; a last-value file adds " LastValues" to each.
const QString kFolderCreated = QStringLiteral("Создание директории лог-файла");
const QString kOpenFailed = QStringLiteral("Ошибка записи лог-файла");
const QString kOpenedLate = QStringLiteral("Запись в лог-файл");
const QString kShortRead = QStringLiteral("Incomplete LOG read");
const QString kShortWrite = QStringLiteral("Incomplete LOG write");

const QByteArray kLineEnd("\r\n");

} // namespace

LogFileWriter::LogFileWriter(FileErrorLog& reports, const QString& programFolder,
                             std::unique_ptr<RetryScheduler> scheduler)
    : m_reports(reports)
    , m_programFolder(programFolder)
    , m_scheduler(std::move(scheduler)) {}

LogFileWriter::~LogFileWriter() {
    finishPending();
}

void LogFileWriter::report(const LogWrite& request, const QString& what, std::uint32_t code, int attempt) {
    const QString text = request.kind == LogWrite::Kind::LastValue ? what + QStringLiteral(" LastValues") : what;
    m_reports.ReportFileError(text, code, static_cast<std::int16_t>(attempt));
}

void LogFileWriter::write(LogWrite request) {
    const auto waiting = std::find_if(m_pending.begin(), m_pending.end(),
                                      [&](const Pending& p) { return p.request.path == request.path; });
    if (waiting != m_pending.end()) {
        if (request.kind == LogWrite::Kind::DataLog)
            waiting->request.bytes += request.bytes;
        else
            waiting->request.bytes = request.bytes;
        waiting->request.maxSize = request.maxSize;
        return;
    }
    Pending p{std::move(request), 0, 0, m_nextId++};
    if (attempt(p) != Outcome::Retry)
        return;
    const std::uint64_t id = p.id;
    m_pending.push_back(std::move(p));
    m_scheduler->callLater(RetryDelayMs, [this, id] { retry(id); });
}

void LogFileWriter::retry(std::uint64_t id) {
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [id](const Pending& p) { return p.id == id; });
    if (it == m_pending.end())
        return;
    if (attempt(*it) == Outcome::Retry) {
        m_scheduler->callLater(RetryDelayMs, [this, id] { retry(id); });
        return;
    }
    m_pending.erase(it);
}

void LogFileWriter::finishPending() {
    // Every waiting write has just failed an attempt, so each round begins with the pause.
    while (!m_pending.empty()) {
        m_scheduler->wait(RetryDelayMs);
        for (auto it = m_pending.begin(); it != m_pending.end();)
            it = attempt(*it) == Outcome::Retry ? std::next(it) : m_pending.erase(it);
    }
}

LogFileWriter::Outcome LogFileWriter::attempt(Pending& p) {
    const LogWrite& request = p.request;
    while (p.attempt < MaxAttempts) {
        ++p.attempt;
        NativeLogFile file;
        const std::uint32_t error = file.open(request.path);
        if (error == 0) {
            if (p.attempt > SlowAttempts)
                report(request, kOpenedLate, 0, p.attempt);
            writeOpened(file, request);
            return Outcome::Written;
        }
        p.lastError = error;
        if (NativeLogFile::isPathNotFound(error)) {
            // A missing folder is no reason to wait: create it and try again at once.
            const std::uint32_t made = NativeLogFile::makeFolder(request.folder, m_programFolder);
            p.lastError = made;
            if (made == 0 || p.attempt == SlowAttempts)
                report(request, kFolderCreated, made, p.attempt);
            continue;
        }
        if (p.attempt == MaxAttempts) {
            report(request, kOpenFailed, error, MaxAttempts);
            break;
        }
        return Outcome::Retry;
    }
    qCWarning(lcLogging) << "log text dropped after" << MaxAttempts << "attempts:" << request.path;
    // A last value that never reached its file shows as a write of no bytes.
    if (request.kind == LogWrite::Kind::LastValue)
        report(request, kShortWrite, p.lastError, 0);
    return Outcome::GaveUp;
}

void LogFileWriter::writeOpened(NativeLogFile& file, const LogWrite& request) {
    if (request.kind == LogWrite::Kind::LastValue) {
        const qint64 written = file.writeAt(0, request.bytes);
        if (written < request.bytes.size())
            report(request, kShortWrite, file.lastError(), 0);
        file.truncate(written);
        return;
    }
    const qint64 size = file.size();
    if (size < 0) {
        qCWarning(lcLogging) << "size of the log unknown, text dropped:" << request.path;
        return;
    }
    const qint64 limit = request.maxSize;
    if (limit > 0 && static_cast<double>(size + request.bytes.size()) > limit + limit / 1000.0) {
        trimAndWrite(file, size, request);
        return;
    }
    if (file.writeAt(size, request.bytes) < request.bytes.size()) {
        // A full disk took part of the text. Cut that part off again: the next line must not continue a broken
        // one, and the lines before stay as they were.
        report(request, kShortWrite, file.lastError(), 0);
        file.truncate(size);
    }
}

void LogFileWriter::trimAndWrite(NativeLogFile& file, qint64 size, const LogWrite& request) {
    const QByteArray old = file.readFromStart(size);
    if (old.size() < size)
        report(request, kShortRead, file.lastError(), 0);
    const qint64 oldSize = old.size();
    const QByteArray combined = old + request.bytes;

    // Keep what follows the first line break that leaves no more than the limit of old text (v is the CR's
    // position counted from 1). A break inside the new text would drop the new text itself; the cut then
    // falls where the new text begins, so only old lines are ever dropped.
    qsizetype keepFrom = oldSize;
    for (qsizetype cr = combined.indexOf(kLineEnd); cr >= 0 && cr < oldSize; cr = combined.indexOf(kLineEnd, cr + 1)) {
        const qint64 v = cr + 1;
        if (oldSize - v <= request.maxSize) {
            keepFrom = cr + kLineEnd.size();
            break;
        }
    }
    const QByteArrayView kept = QByteArrayView(combined).sliced(keepFrom);
    const qint64 written = file.writeAt(0, kept);
    if (written < kept.size())
        report(request, kShortWrite, file.lastError(), 0);
    file.truncate(written);
}
