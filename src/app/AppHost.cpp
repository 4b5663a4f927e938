#include "AppHost.h"

#include "AppLog.h"
#include "DeviceSettingsFile.h"
#include "EventList.h"
#include "FacadeTmexDriver.h"
#include "Options.h"
#include "ProgramFolder.h"
#include "ds2490/Ds2490Notice.h"

#include <QCoreApplication>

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
    , m_readError(m_devices, m_options, m_alarmServices, m_thresholds)
    , m_services(m_thresholds, m_readError, m_log)
    , m_context{m_devices, m_objects, m_options, m_state, m_humidity, m_view, m_services, m_messages, m_clock}
    , m_engine(std::make_unique<Engine>(m_context, std::make_unique<FacadeTmexDriver>()))
    , m_integration(std::make_unique<Integration>(m_devices, m_objects, m_options, m_thresholds, m_readError,
                                                  m_engine->cycle())) {
    m_integration->apply();
    // The adapter tells it on the bus thread, once however often the start is retried.
    const std::weak_ptr<bool> alive = m_alive;
    onewire::setDs2490NoticeHandler([this, alive](onewire::Ds2490Notice notice) {
        if (notice != onewire::Ds2490Notice::NoPermission)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive] {
                if (alive.expired())
                    return;
                m_log.stampNow();
                m_log.UpdateLog(ds9490PermissionEvent());
            },
            Qt::QueuedConnection);
    });
}

// The engine goes first: its bus thread ends before the parts its jobs report to.
AppHost::~AppHost() {
    m_alive.reset();
    // Says "offline" on MQTT while the tables it reads are still there.
    m_integration.reset();
    m_engine.reset();
    onewire::setDs2490NoticeHandler({});
}

QString AppHost::ds9490PermissionEvent() {
    return QStringLiteral(" - Нет доступа к адаптеру DS9490 (USB 04FA:2490): нужно правило udev %1 (после сборки "
                          "из исходников скопируйте его из packaging/ в /etc/udev/rules.d), затем переподключите "
                          "адаптер")
        .arg(onewire::ds2490UdevRulePath());
}

void AppHost::loadHumidityTable() {
    LoadHumidityTable(m_humidity, ProgramFolder::filePath(m_programFolder, QStringLiteral("humid_e.dat")), m_messages);
}

void AppHost::loadDeviceSettings() {
    const DeviceSettingsLoad loaded =
        LoadDeviceSettings(m_programFolder, m_devices, m_objects, m_options, m_messages, &m_lpt);
    if (!loaded.damagedCopy.isEmpty()) {
        // The next save replaces the damaged file with what could be read; the user learns where the old one went.
        m_log.stampNow();
        m_log.UpdateLog(DeviceSettingsFile::damagedCopyEvent(loaded.damagedCopy));
    }
    // The window's load starts from no active alarm.
    m_thresholds.resetActiveAlarms();
}

void AppHost::saveDeviceSettings() {
    if (!SaveDeviceSettings(m_programFolder, m_devices, m_objects))
        qCWarning(lcApp) << "devices.dat could not be written in" << m_programFolder;
}

void AppHost::initializing() {
    m_engine->session().Initializing();
}

void AppHost::watchSessionStart(std::function<void(int, int)> progress, std::function<void()> finished) {
    AdapterSession& session = m_engine->session();
    QObject::disconnect(m_progressWatch);
    QObject::disconnect(m_finishWatch);
    m_progressWatch = QObject::connect(&session, &AdapterSession::openingProgress, &session, std::move(progress));
    m_finishWatch = QObject::connect(&session, &AdapterSession::initialized, &session,
                                     [finished = std::move(finished)](std::int32_t) { finished(); });
}

void AppHost::endSession() {
    m_engine->session().endSession();
}

void AppHost::startPass() {
    m_engine->cycle().StartPass();
}

void AppHost::stopWatchdog() {
    m_engine->cycle().stopMonitoring();
}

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

QTime AppHost::stampTime() const {
    return m_log.stamp().StampTime;
}

void AppHost::setGraphChangesOnly(bool changesOnly) {
    if (m_engine)
        m_engine->cycle().setGraphChangesOnly(changesOnly);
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
