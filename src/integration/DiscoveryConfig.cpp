#include "DiscoveryConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace DiscoveryConfig {

QString topic(const QString& discoveryPrefix, const QString& objectId) {
    return discoveryPrefix + QStringLiteral("/sensor/") + objectId + QStringLiteral("/config");
}

QByteArray payload(const Sensor& s) {
    QJsonArray availability{QJsonObject{{QStringLiteral("topic"), s.statusTopic}}};
    if (!s.availabilityTopic.isEmpty())
        availability.append(QJsonObject{{QStringLiteral("topic"), s.availabilityTopic}});
    const QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{s.groupId}},
        {QStringLiteral("name"), s.groupName},
        {QStringLiteral("manufacturer"), QStringLiteral("Orvalis")},
    };
    const QJsonObject config{
        {QStringLiteral("unique_id"), s.objectId},
        {QStringLiteral("object_id"), s.objectId},
        {QStringLiteral("name"), s.name},
        {QStringLiteral("state_topic"), s.stateTopic},
        {QStringLiteral("device_class"), s.humidity ? QStringLiteral("humidity") : QStringLiteral("temperature")},
        {QStringLiteral("unit_of_measurement"), s.humidity ? QStringLiteral("%") : QStringLiteral("°C")},
        {QStringLiteral("state_class"), QStringLiteral("measurement")},
        {QStringLiteral("availability"), availability},
        // Every topic listed must say "online": the program runs and the thermometer reads.
        {QStringLiteral("availability_mode"), QStringLiteral("all")},
        {QStringLiteral("device"), device},
    };
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

} // namespace DiscoveryConfig
