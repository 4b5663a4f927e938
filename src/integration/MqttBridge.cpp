#include "MqttBridge.h"

#include "DiscoveryConfig.h"
#include "IntegrationLog.h"
#include "Options.h"
#include "ReadingCode.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include <charconv>

namespace {

const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");

template <typename Table>
bool validIndex(const Table& table, int index) {
    return index >= 1 && index <= Tables::lastIndex(table);
}

} // namespace

MqttBridge::MqttBridge(const DeviceTable& devices, const ObjectTable& objects, const Options& options, QObject* parent)
    : QObject(parent)
    , m_devices(devices)
    , m_objects(objects)
    , m_options(options) {
    connect(&m_client, &MqttClient::connected, this, &MqttBridge::onConnected);
}

MqttBridge::~MqttBridge() {
    stop();
}

QString MqttBridge::topic(const QString& tail) const {
    return m_options.MqttTopicPrefix + QLatin1Char('/') + tail;
}

bool MqttBridge::start() {
    MqttClient::Settings s;
    s.host = m_options.MqttHost;
    s.port = m_options.MqttPort;
    s.user = m_options.MqttUser;
    s.password = m_options.MqttPassword;
    s.caFile = m_options.MqttTlsCaFile;
    s.clientId = QStringLiteral("orvalis-%1-%2")
                     .arg(QSysInfo::machineHostName())
                     .arg(QCoreApplication::applicationPid())
                     .left(64);
    s.willTopic = topic(QStringLiteral("status"));
    s.willPayload = Offline;
    m_available.clear();
    m_configs.clear();
    return m_client.start(s);
}

void MqttBridge::stop() {
    m_client.stop(Offline);
}

void MqttBridge::onConnected() {
    m_client.publish(topic(QStringLiteral("status")), Online, 1, true);
    // A broker that restarted without persistence lost the retained state: say it all again.
    m_available.clear();
    m_configs.clear();
    publishPass();
}

QString MqttBridge::valueText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString MqttBridge::kindName(AlarmChange::Kind kind) {
    switch (kind) {
    case AlarmChange::Kind::TemperatureMax:
        return QStringLiteral("temperature-max");
    case AlarmChange::Kind::TemperatureMin:
        return QStringLiteral("temperature-min");
    case AlarmChange::Kind::HumidityMax:
        return QStringLiteral("humidity-max");
    case AlarmChange::Kind::HumidityMin:
        return QStringLiteral("humidity-min");
    case AlarmChange::Kind::ReadError:
        break;
    }
    return QStringLiteral("read-error");
}

void MqttBridge::publishPass() {
    if (m_client.state() != MqttClient::State::Connected)
        return;
    for (int i = 1; i <= Tables::lastIndex(m_devices); ++i) {
        const DeviceRecord& d = m_devices[std::size_t(i)];
        const QString rom = d.romHex();
        const QString base = QStringLiteral("device/") + rom + QLatin1Char('/');
        const bool good = !ReadingCode::isCode(d.Temperature);
        if (good) {
            m_client.publish(topic(base + QStringLiteral("temperature")), valueText(d.Temperature).toLatin1(), 0, true);
            if (d.IsWet && !ReadingCode::isCode(d.Humidity))
                m_client.publish(topic(base + QStringLiteral("humidity")), valueText(d.Humidity).toLatin1(), 0, true);
        } else if (d.Temperature != ReadingCode::NoValue) {
            // Not read yet is no error; a code is, and it says which.
            m_client.publish(topic(base + QStringLiteral("code")), QByteArray::number(int(d.Temperature)), 0, true);
        }
        const bool available = good || d.Temperature == ReadingCode::NoValue;
        const auto known = m_available.constFind(rom);
        if (known == m_available.cend() || *known != available) {
            m_client.publish(topic(base + QStringLiteral("availability")), available ? Online : Offline, 1, true);
            m_available.insert(rom, available);
        }
    }
    for (int i = 1; i <= Tables::lastIndex(m_objects); ++i) {
        const ObjectRecord& o = m_objects[std::size_t(i)];
        const QString base = QStringLiteral("object/%1/").arg(i);
        if (o.DeviceCount > 0 && !ReadingCode::isCode(o.Temperature))
            m_client.publish(topic(base + QStringLiteral("temperature")), valueText(o.Temperature).toLatin1(), 0, true);
        if (o.DeviceCount > 0 && !ReadingCode::isCode(o.Humidity))
            m_client.publish(topic(base + QStringLiteral("humidity")), valueText(o.Humidity).toLatin1(), 0, true);
    }
    if (m_options.MqttDiscovery)
        publishDiscovery();
}

void MqttBridge::publishSensorConfig(const QString& objectId, const QString& name, const QString& stateTopic,
                                     bool humidity, const QString& availability, int objectIndex,
                                     QHash<QString, QByteArray>& current) {
    DiscoveryConfig::Sensor s;
    s.objectId = objectId;
    s.name = name;
    s.stateTopic = stateTopic;
    s.humidity = humidity;
    s.statusTopic = topic(QStringLiteral("status"));
    s.availabilityTopic = availability;
    s.groupId = QStringLiteral("orvalis_object_%1").arg(objectIndex);
    s.groupName =
        validIndex(m_objects, objectIndex) ? m_objects[std::size_t(objectIndex)].Name.text().trimmed() : QString();
    const QString configTopic = DiscoveryConfig::topic(m_options.MqttDiscoveryPrefix, objectId);
    const QByteArray payload = DiscoveryConfig::payload(s);
    current.insert(configTopic, payload);
    if (m_configs.value(configTopic) != payload)
        m_client.publish(configTopic, payload, 1, true);
}

void MqttBridge::publishDiscovery() {
    QHash<QString, QByteArray> current;
    for (int i = 1; i <= Tables::lastIndex(m_devices); ++i) {
        const DeviceRecord& d = m_devices[std::size_t(i)];
        const QString rom = d.romHex();
        const QString id = QStringLiteral("orvalis_") + rom;
        const QString base = QStringLiteral("device/") + rom + QLatin1Char('/');
        const QString name = d.Name.text().trimmed();
        const QString availability = topic(base + QStringLiteral("availability"));
        publishSensorConfig(id + QStringLiteral("_temperature"), name, topic(base + QStringLiteral("temperature")),
                            false, availability, d.ObjectIndex, current);
        if (d.IsWet)
            publishSensorConfig(id + QStringLiteral("_humidity"), name, topic(base + QStringLiteral("humidity")), true,
                                availability, d.ObjectIndex, current);
    }
    for (int i = 1; i <= Tables::lastIndex(m_objects); ++i) {
        const ObjectRecord& o = m_objects[std::size_t(i)];
        if (o.DeviceCount <= 0)
            continue;
        const QString id = QStringLiteral("orvalis_object_%1").arg(i);
        const QString base = QStringLiteral("object/%1/").arg(i);
        const QString name = o.Name.text().trimmed();
        if (o.TempSource != -1)
            publishSensorConfig(id + QStringLiteral("_temperature"), name, topic(base + QStringLiteral("temperature")),
                                false, {}, i, current);
        if (o.HumSource != -1 && !ReadingCode::isCode(o.Humidity))
            publishSensorConfig(id + QStringLiteral("_humidity"), name, topic(base + QStringLiteral("humidity")), true,
                                {}, i, current);
    }
    // A config that is gone from the tables is cleared on the broker, so Home Assistant drops the sensor.
    for (auto it = m_configs.cbegin(); it != m_configs.cend(); ++it) {
        if (!current.contains(it.key()))
            m_client.publish(it.key(), QByteArray(""), 1, true);
    }
    m_configs = std::move(current);
}

void MqttBridge::alarmChanged(const AlarmChange& change) {
    const bool readError = change.kind == AlarmChange::Kind::ReadError;
    AlarmChange::Kind kind = change.kind;
    float limit = change.limit;
    int index = change.index;
    if (readError) {
        if (change.raised)
            m_readErrorDevice = index;
        else
            index = m_readErrorDevice;
    } else {
        const QString key = QStringLiteral("%1/%2/%3")
                                .arg(change.object)
                                .arg(index)
                                .arg(kind == AlarmChange::Kind::HumidityMax || kind == AlarmChange::Kind::HumidityMin);
        if (change.raised) {
            m_raised.insert(key, {kind, limit});
        } else if (m_raised.contains(key)) {
            std::tie(kind, limit) = m_raised.take(key);
        }
    }
    QJsonObject json{
        {QStringLiteral("state"), change.raised ? QStringLiteral("raised") : QStringLiteral("cleared")},
        {QStringLiteral("kind"), kindName(kind)},
        {QStringLiteral("source"), change.object ? QStringLiteral("object") : QStringLiteral("device")},
    };
    if (change.object && validIndex(m_objects, index)) {
        json.insert(QStringLiteral("id"), index);
        json.insert(QStringLiteral("name"), m_objects[std::size_t(index)].Name.text().trimmed());
    } else if (!change.object && validIndex(m_devices, index)) {
        json.insert(QStringLiteral("id"), m_devices[std::size_t(index)].romHex());
        json.insert(QStringLiteral("name"), m_devices[std::size_t(index)].Name.text().trimmed());
    } else {
        json.insert(QStringLiteral("id"), QJsonValue());
        json.insert(QStringLiteral("name"), QJsonValue());
    }
    if (readError && !change.raised)
        json.insert(QStringLiteral("value"), QJsonValue());
    else
        json.insert(QStringLiteral("value"), valueText(change.value).toDouble());
    json.insert(QStringLiteral("limit"), readError ? QJsonValue() : QJsonValue(valueText(limit).toDouble()));
    m_client.publish(topic(QStringLiteral("alarm")), QJsonDocument(json).toJson(QJsonDocument::Compact), 1, false);
}
