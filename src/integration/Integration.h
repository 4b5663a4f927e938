#pragma once

#include "MqttClient.h"
#include "Tables.h"

#include <QObject>

#include <memory>

class MeasurementCycle;
class MqttBridge;
class OwServer;
class ReadErrorAlarm;
class ThresholdAlarms;
struct Options;

// The home-automation side of a running program: MQTT publishing and the owserver-protocol server, each on when
// its option says so. Fed by the cycle's end of pass and the alarms' changes; the window and orvalis-tool monitor
// each own one. UI thread only; the tables, options, alarms and cycle outlive it.
class Integration : public QObject {
    Q_OBJECT
public:
    Integration(const DeviceTable& devices, const ObjectTable& objects, const Options& options,
                ThresholdAlarms& thresholds, ReadErrorAlarm& readError, MeasurementCycle& cycle,
                QObject* parent = nullptr);
    ~Integration() override;

    // Starts, stops or restarts each part after the options changed (at start and after the settings dialog).
    void apply();
    void stop();

    bool mqttOn() const { return m_mqtt != nullptr; }
    MqttClient::State mqttState() const;
    // The status bar's words for a connection state; empty for Stopped (MQTT off).
    static QString stateText(MqttClient::State state);
    // A part that could not start says why here (never with the password).
    QStringList problems() const { return m_problems; }
    OwServer* owServer() const { return m_owServer.get(); }
    MqttBridge* mqtt() const { return m_mqtt.get(); }

signals:
    // The MQTT connection's state; Stopped when MQTT is off.
    void mqttStateChanged(MqttClient::State state);

private:
    struct Applied;
    const DeviceTable& m_devices;
    const ObjectTable& m_objects;
    const Options& m_options;
    ThresholdAlarms& m_thresholds;
    ReadErrorAlarm& m_readError;
    std::unique_ptr<MqttBridge> m_mqtt;
    std::unique_ptr<OwServer> m_owServer;
    std::unique_ptr<Applied> m_applied;
    QStringList m_problems;
};
