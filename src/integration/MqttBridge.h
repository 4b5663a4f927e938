#pragma once

#include "MqttClient.h"
#include "Tables.h"
#include "alarms/AlarmListener.h"

#include <QHash>
#include <QObject>

struct Options;

// Publishes the engine's readings and alarms to an MQTT broker: the program's status with its last will, the
// values of devices and objects after every pass, each device's availability and reading code, the alarms as
// JSON, and Home Assistant's discovery configs. Reads the tables on the UI thread, never the bus.
class MqttBridge : public QObject, public AlarmListener {
    Q_OBJECT
public:
    MqttBridge(const DeviceTable& devices, const ObjectTable& objects, const Options& options,
               QObject* parent = nullptr);
    ~MqttBridge() override;

    // Connects with the options' broker settings; false when they are refused at once (see errorText()).
    bool start();
    // Says "offline" on the status topic and disconnects.
    void stop();

    // After a pass: the values, availabilities and codes, and the discovery configs when the tables changed.
    void publishPass();
    void alarmChanged(const AlarmChange& change) override;

    MqttClient& client() { return m_client; }
    QString errorText() const { return m_client.errorText(); }

    // A value as the table holds it before rounding, in the shortest decimal form with a point: 21.5, -0.0625.
    static QString valueText(float value);
    static QString kindName(AlarmChange::Kind kind);

private:
    QString topic(const QString& tail) const;
    void onConnected();
    void publishDiscovery();
    void publishSensorConfig(const QString& objectId, const QString& name, const QString& stateTopic, bool humidity,
                             const QString& availability, int objectIndex, QHash<QString, QByteArray>& current);

    const DeviceTable& m_devices;
    const ObjectTable& m_objects;
    const Options& m_options;
    MqttClient m_client;
    // The availability last published per ROM; forgotten on every (re)connection so it is said again.
    QHash<QString, bool> m_available;
    // Discovery configs on the broker, by topic, to clear the ones of deleted devices and objects.
    QHash<QString, QByteArray> m_configs;
    // The kind and limit each active threshold alarm was raised with, so that its clear names the same.
    QHash<QString, std::pair<AlarmChange::Kind, float>> m_raised;
    int m_readErrorDevice = 0;
};
