#include "LogFixture.h"

#include "DataLog.h"

#include <QFile>

LogFixture::LogFixture(const QLocale& locale, const QString& programFolder)
    : devices(Tables::defaultDevices(home.path()))
    , objects(Tables::defaultObjects(home.path()))
    , options(Options::defaults(home.path()))
    , clock(QDate(2025, 12, 14), QTime(10, 33, 0)) {
    options.SaveLog = true;
    options.setRoundTo(1);
    auto manual = std::make_unique<ManualRetryScheduler>();
    scheduler = manual.get();
    const QString folder = programFolder.isEmpty() ? home.path() : programFolder;
    log = std::make_unique<ProgramLog>(
        devices, objects, options, folder, [this] { return clock; }, std::move(manual), locale);
    log->stamp().set(clock);
    rebuildLists();
}

int LogFixture::addDevice(int family, float temperature, bool logTemperature, int object) {
    DeviceRecord d = devices[0];
    d.Rom = {static_cast<std::int16_t>(family), 0x1F, 0x6A, 0x3B, 0x02, 0x00, 0x00, 0x9C, 0};
    d.Rom[1] = static_cast<std::int16_t>(devices.size()); // distinct ROMs, distinct last-value files
    d.Temperature = temperature;
    d.LogTemperature = logTemperature;
    d.LogHumidity = false;
    d.ObjectIndex = static_cast<std::int16_t>(object);
    devices.push_back(d);
    rebuildLists();
    return static_cast<int>(devices.size()) - 1;
}

int LogFixture::addObject() {
    ObjectRecord o = objects[0];
    o.LogTemperature = false;
    o.LogHumidity = false;
    objects.push_back(o);
    rebuildLists();
    return static_cast<int>(objects.size()) - 1;
}

QByteArray LogFixture::dataLogBytes() const {
    QFile f(dataLogPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString LogFixture::eventPrefix() const {
    const LogStamp& s = log->stamp();
    return QStringLiteral("%1.%2.%3; %4")
        .arg(s.StampDate.day(), 2, 10, QLatin1Char('0'))
        .arg(s.StampDate.month(), 2, 10, QLatin1Char('0'))
        .arg(s.StampDate.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(s.StampTime.toString(QStringLiteral("HH:mm:ss")));
}
