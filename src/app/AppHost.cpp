#include "AppHost.h"

#include "AppLog.h"
#include "DeviceSettingsFile.h"
#include "EventList.h"
#include "RetryScheduler.h"
#include "Options.h"

AppHost::AppHost(Options& options, DeviceTable& devices, ObjectTable& objects, QString programFolder,
                 MessageSink& messages)
    : m_options(options)
    , m_devices(devices)
    , m_objects(objects)
    , m_programFolder(std::move(programFolder))
    , m_messages(messages)
    , m_log(m_devices, m_objects, m_options, m_programFolder)
{
}

void AppHost::loadDeviceSettings()
{
    LoadDeviceSettings(m_programFolder, m_devices, m_objects, m_options, m_messages);
}

void AppHost::saveDeviceSettings()
{
    if (!SaveDeviceSettings(m_programFolder, m_devices, m_objects))
        qCWarning(lcApp) << "devices.dat could not be written in" << m_programFolder;
}

void AppHost::initializing() {}

void AppHost::endSession() {}

void AppHost::startPass() {}

void AppHost::stopWatchdog() {}

void AppHost::stopSound() {}

void AppHost::checkDeviceAlarms(int) {}

void AppHost::checkObjectAlarms(int) {}

void AppHost::stampNow()
{
    m_log.stampNow();
}

void AppHost::updateLog(const QString& event)
{
    m_log.UpdateLog(event);
}

void AppHost::writeDataLog(const QString& event)
{
    m_log.WriteDataLog(event);
}

QAbstractItemModel* AppHost::eventListModel()
{
    return &m_log.eventList();
}
