#pragma once

#include <QByteArray>
#include <QString>

// Home Assistant's MQTT discovery: the retained config that makes a sensor appear by itself.
namespace DiscoveryConfig {

// One sensor: a device's or an object's temperature or humidity.
struct Sensor {
    QString objectId;   // e.g. orvalis_28011000000000AB_temperature; also the unique_id
    QString name;       // the user's name of the device or object
    QString stateTopic; // where its value is published
    bool humidity = false;
    QString statusTopic;       // P/status
    QString availabilityTopic; // the device's own; empty for objects
    // The Home Assistant device the sensor is grouped under: the device's object.
    QString groupId;
    QString groupName;
};

QString topic(const QString& discoveryPrefix, const QString& objectId);
QByteArray payload(const Sensor& sensor);

} // namespace DiscoveryConfig
