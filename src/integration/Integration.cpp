#include "Integration.h"

#include "IntegrationLog.h"
#include "MeasurementCycle.h"
#include "MqttBridge.h"
#include "Options.h"
#include "OwServer.h"
#include "alarms/ReadErrorAlarm.h"
#include "alarms/ThresholdAlarms.h"

// The options each part was started with, so that a save that changes nothing of it keeps it running.
struct Integration::Applied {
    bool mqtt = false;
    QStringList mqttSettings;
    bool owServer = false;
    QString listen;
};

namespace {

QStringList mqttSettingsOf(const Options& o) {
    return {o.MqttHost,        QString::number(o.MqttPort),      o.MqttUser,           o.MqttPassword, o.MqttTlsCaFile,
            o.MqttTopicPrefix, QString::number(o.MqttDiscovery), o.MqttDiscoveryPrefix};
}

} // namespace

Integration::Integration(const DeviceTable& devices, const ObjectTable& objects, const Options& options,
                         ThresholdAlarms& thresholds, ReadErrorAlarm& readError, MeasurementCycle& cycle,
                         QObject* parent)
    : QObject(parent)
    , m_devices(devices)
    , m_objects(objects)
    , m_options(options)
    , m_thresholds(thresholds)
    , m_readError(readError)
    , m_applied(std::make_unique<Applied>()) {
    connect(&cycle, &MeasurementCycle::passFinished, this, [this] {
        if (m_mqtt)
            m_mqtt->publishPass();
    });
}

Integration::~Integration() {
    stop();
}

MqttClient::State Integration::mqttState() const {
    return m_mqtt ? m_mqtt->client().state() : MqttClient::State::Stopped;
}

QString Integration::stateText(MqttClient::State state) {
    switch (state) {
    case MqttClient::State::Connecting:
        return QStringLiteral("MQTT: подключение…");
    case MqttClient::State::Connected:
        return QStringLiteral("MQTT: подключено");
    case MqttClient::State::Disconnected:
        return QStringLiteral("MQTT: нет связи с брокером");
    case MqttClient::State::Stopped:
        break;
    }
    return {};
}

void Integration::stop() {
    m_thresholds.setListener(nullptr);
    m_readError.setListener(nullptr);
    if (m_mqtt) {
        m_mqtt.reset();
        emit mqttStateChanged(MqttClient::State::Stopped);
    }
    m_owServer.reset();
    *m_applied = Applied{};
}

void Integration::apply() {
    m_problems.clear();
    const QStringList mqttSettings = mqttSettingsOf(m_options);
    if (m_options.MqttEnabled != m_applied->mqtt || (m_mqtt && mqttSettings != m_applied->mqttSettings)) {
        m_thresholds.setListener(nullptr);
        m_readError.setListener(nullptr);
        if (m_mqtt) {
            m_mqtt.reset();
            emit mqttStateChanged(MqttClient::State::Stopped);
        }
        if (m_options.MqttEnabled) {
            m_mqtt = std::make_unique<MqttBridge>(m_devices, m_objects, m_options);
            connect(&m_mqtt->client(), &MqttClient::stateChanged, this, &Integration::mqttStateChanged);
            if (m_mqtt->start()) {
                m_thresholds.setListener(m_mqtt.get());
                m_readError.setListener(m_mqtt.get());
            } else {
                m_problems << QStringLiteral("MQTT: ") + m_mqtt->errorText();
                qCWarning(lcIntegration) << "MQTT not started:" << m_mqtt->errorText();
                m_mqtt.reset();
            }
        }
        m_applied->mqtt = m_mqtt != nullptr;
        m_applied->mqttSettings = mqttSettings;
    }
    if (m_options.OwServerEnabled != m_applied->owServer || m_options.OwServerListen != m_applied->listen) {
        m_owServer.reset();
        if (m_options.OwServerEnabled) {
            m_owServer = std::make_unique<OwServer>(m_devices);
            if (!m_owServer->listen(m_options.OwServerListen)) {
                m_problems << QStringLiteral("owserver: ") + m_owServer->errorText();
                qCWarning(lcIntegration) << "owserver protocol not started:" << m_owServer->errorText();
                m_owServer.reset();
            }
        }
        m_applied->owServer = m_owServer != nullptr;
        m_applied->listen = m_options.OwServerListen;
    }
}
