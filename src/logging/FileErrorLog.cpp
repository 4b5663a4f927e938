#include "FileErrorLog.h"

#include "Cp1251.h"
#include "DateTimePattern.h"
#include "EventList.h"
#include "LoggingLog.h"
#include "ProgramFolder.h"
#include "SystemErrorText.h"

#include <QFile>

FileErrorLog::FileErrorLog(EventList& events, const QString& programFolder, NowFunction now)
    : m_events(events)
    , m_programFolder(programFolder)
    , m_now(std::move(now)) {}

QString FileErrorLog::reportText(const QString& what, std::uint32_t code, std::int16_t attempt) {
    return QStringLiteral(" - ") + what + QStringLiteral(" (") + QString::number(code) + QStringLiteral(") ") +
           SystemErrorText::forCode(code) + QStringLiteral(" TryCounter=") + QString::number(attempt);
}

QString FileErrorLog::filePath() const {
    return ProgramFolder::filePath(m_programFolder, QStringLiteral("Orvalis.log"));
}

void FileErrorLog::ReportFileError(const QString& what, std::uint32_t code, std::int16_t attempt) {
    const QString report = reportText(what, code, attempt);
    m_events.UpdateLog(report);

    const QDateTime now = m_now();
    const QString line = DateTimePattern::format(now, QStringLiteral("dd.mm.yy")) + QStringLiteral(", ") +
                         DateTimePattern::format(now, QStringLiteral("hh:mm:ss")) + report + QStringLiteral("\r\n");
    QFile file(filePath());
    // Unbuffered: a failed write must not be tried again from a buffer when the file closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        qCWarning(lcLogging) << "write-error log not written:" << file.fileName() << file.errorString();
        return;
    }
    const qint64 before = file.size();
    const QByteArray bytes = Cp1251::encode(line);
    if (file.write(bytes) != bytes.size()) {
        qCWarning(lcLogging) << "write-error log not written:" << file.fileName() << file.errorString();
        // On a full disk part of the line may have gone in: take it out, so the log holds whole lines only.
        file.resize(before);
    }
}
