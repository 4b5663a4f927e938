#include "LastValueFiles.h"

#include "Cp1251.h"
#include "LogFileWriter.h"
#include "NumberFormat.h"
#include "Options.h"

#include <QDir>

#include <array>
#include <cmath>

LastValueFiles::LastValueFiles(const DeviceTable& devices, const Options& options, LogFileWriter& writer,
                               NowFunction now, const QLocale& locale)
    : m_devices(devices)
    , m_options(options)
    , m_writer(writer)
    , m_now(std::move(now))
    , m_locale(locale) {}

double LastValueFiles::LocalUnixTime(const QDate& date, const QTime& time) {
    static constexpr std::array<int, 12> daysBefore = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int y = date.year();
    const int m = date.month();
    double days = (y - 1970) * 365.0 + daysBefore[static_cast<std::size_t>(m - 1)] + std::floor((y - 1968) / 4.0);
    if ((y - 1968) % 4 == 0 && m <= 2)
        days -= 1;
    return (((days + date.day() - 1) * 24 + time.hour()) * 60 + time.minute()) * 60 + time.second();
}

double LastValueFiles::LocalUnixTime() const {
    const QDateTime now = m_now();
    return LocalUnixTime(now.date(), now.time());
}

QString LastValueFiles::folder() const {
    return m_options.LogFileDir + QStringLiteral("LastValues");
}

QString LastValueFiles::filePath(const DeviceRecord& device) const {
    return folder() + QDir::separator() + device.romHex() + QStringLiteral(".txt");
}

QByteArray LastValueFiles::content(const DeviceRecord& device, float value) const {
    QString text = Numbers::floatText(value, m_locale);
    if (device.LastValueUnixTime)
        text = QString::number(static_cast<qint64>(LocalUnixTime())) + QLatin1Char(' ') + text;
    return Cp1251::encode(text);
}

void LastValueFiles::WriteLastValue(int device, float value) {
    if (device < 1 || device >= static_cast<int>(m_devices.size()))
        return;
    const DeviceRecord& record = m_devices[static_cast<std::size_t>(device)];
    if (!record.SaveLastValue)
        return;
    LogWrite request;
    request.kind = LogWrite::Kind::LastValue;
    request.path = filePath(record);
    request.folder = folder();
    request.bytes = content(record, value);
    m_writer.write(std::move(request));
}
