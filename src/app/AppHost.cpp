#include "AppHost.h"

#include "AppLog.h"
#include "Options.h"

AppHost::AppHost(Options& options, DeviceTable& devices, ObjectTable& objects, QString programFolder)
    : m_options(options)
    , m_devices(devices)
    , m_objects(objects)
    , m_programFolder(std::move(programFolder))
{
}

void AppHost::loadDeviceSettings()
{
    if (m_devices.empty())
        m_devices = Tables::defaultDevices(m_programFolder);
    if (m_objects.empty())
        m_objects = Tables::defaultObjects(m_programFolder);
}

void AppHost::saveDeviceSettings() {}

void AppHost::initializing() {}

void AppHost::endSession() {}

void AppHost::startPass() {}

void AppHost::stopWatchdog() {}

void AppHost::stopSound() {}

void AppHost::checkDeviceAlarms(int) {}

void AppHost::checkObjectAlarms(int) {}

void AppHost::stampNow()
{
    m_stamp = QDateTime::currentDateTime();
}

void AppHost::updateLog(const QString& event)
{
    const QString line = m_stamp.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral("; ") +
                         m_stamp.time().toString(QStringLiteral("H:mm:ss")) + event;
    QStringList lines = m_events.stringList();
    while (lines.size() >= 50)
        lines.removeFirst();
    lines.append(line);
    m_events.setStringList(lines);
}

void AppHost::writeDataLog(const QString&) {}
