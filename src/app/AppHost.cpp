#include "AppHost.h"

#include "AppLog.h"
#include "DeviceSettingsFile.h"
#include "EventList.h"
#include "Options.h"

AppHost::AppHost(Options& options, DeviceTable& devices, ObjectTable& objects, QString programFolder,
                 MessageSink& messages)
    : m_options(options)
    , m_devices(devices)
    , m_objects(objects)
    , m_programFolder(std::move(programFolder))
    , m_messages(messages)
    , m_log(m_devices, m_objects, m_options, m_programFolder)
    , m_alarmServices{m_view, m_sound, m_launcher}
    , m_lpt(m_portIo)
    , m_thresholds(m_devices, m_objects, m_options, m_alarmServices, m_lpt)
    , m_readError(m_devices, m_options, m_alarmServices, m_thresholds) {}

AppHost::~AppHost() = default;

void AppHost::loadDeviceSettings() {
    LoadDeviceSettings(m_programFolder, m_devices, m_objects, m_options, m_messages, &m_lpt);
    // The window's load starts from no active alarm.
    m_thresholds.resetActiveAlarms();
}

void AppHost::saveDeviceSettings() {
    if (!SaveDeviceSettings(m_programFolder, m_devices, m_objects))
        qCWarning(lcApp) << "devices.dat could not be written in" << m_programFolder;
}

void AppHost::initializing() {}

void AppHost::endSession() {}

void AppHost::startPass() {}

void AppHost::stopWatchdog() {}

void AppHost::stopSound() {
    m_sound.stop();
}

void AppHost::checkDeviceAlarms(int device) {
    m_thresholds.CheckDeviceTempAlarm(device);
    m_thresholds.CheckDeviceHumAlarm(device);
}

void AppHost::checkObjectAlarms(int object) {
    m_thresholds.CheckObjectTempAlarm(object);
    m_thresholds.CheckObjectHumAlarm(object);
}

void AppHost::stampNow() {
    m_log.stampNow();
}

void AppHost::updateLog(const QString& event) {
    m_log.UpdateLog(event);
}

void AppHost::writeDataLog(const QString& event) {
    m_log.WriteDataLog(event);
}

QAbstractItemModel* AppHost::eventListModel() {
    return &m_log.eventList();
}
