#include "DataLog.h"

#include "Cp1251.h"
#include "DataLogColumns.h"
#include "DataLogLayout.h"
#include "DateTimePattern.h"
#include "LogFileWriter.h"
#include "Options.h"

namespace {

const QString kStart = QStringLiteral("Start");

// "LogFileDir" keeps its trailing separator; the folder to create is the same path without it.
QString folderOf(const QString& logFileDir) {
    QString folder = logFileDir;
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

} // namespace

DataLog::DataLog(const DeviceTable& devices, const ObjectTable& objects, const Options& options, const LogStamp& stamp,
                 LogFileWriter& writer, NowFunction now, const QLocale& locale)
    : m_devices(devices)
    , m_objects(objects)
    , m_options(options)
    , m_stamp(stamp)
    , m_writer(writer)
    , m_now(std::move(now))
    , m_locale(locale) {}

bool DataLog::wantsPassLine(bool PassChanged) const {
    return m_options.SaveLog && (m_options.LogSaveMethod != 1 || PassChanged);
}

QString DataLog::filePath() const {
    if (m_options.LogFixedFileName)
        return m_options.LogFileDir + m_options.LogFileName;
    return m_options.LogFileDir + DateTimePattern::format(m_now(), m_options.LogFixedNameFormat) +
           QStringLiteral(".log");
}

QByteArray DataLog::textFor(const QString& event) const {
    const DataLogLayout layout(m_options, m_stamp.StampDate, m_stamp.StampTime);
    QStringList lines;
    if (event.isEmpty()) {
        lines << layout.dataLine(
            DataLogColumns::build(m_devices, m_objects, m_options, m_locale, DataLogContent::Values, &m_cells));
    } else {
        if (m_options.LogSaveInfostrings)
            lines << layout.eventLine(event);
        if (event == kStart && m_options.LogSaveTitles)
            lines << layout.titleLine(
                DataLogColumns::build(m_devices, m_objects, m_options, m_locale, DataLogContent::Identifiers));
    }
    QByteArray text;
    for (const QString& line : lines) {
        text += Cp1251::encode(line);
        text += "\r\n";
    }
    return text;
}

void DataLog::WriteDataLog(const QString& event) {
    if (!m_options.SaveLog)
        return;
    const QByteArray text = textFor(event);
    if (text.isEmpty())
        return;
    LogWrite request;
    request.kind = LogWrite::Kind::DataLog;
    request.path = filePath();
    request.folder = folderOf(m_options.LogFileDir);
    request.bytes = text;
    request.maxSize = m_options.LogFixedFileName && m_options.LogMaxSize > 0 ? m_options.LogMaxSize : 0;
    m_writer.write(std::move(request));
}
