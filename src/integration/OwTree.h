#pragma once

#include "Tables.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The devices of the table as OWFS names them, read from the last readings of the cycle: "/" lists the devices,
// "/28.011000000000" a device's properties, and each property reads as a short text. Never touches the bus.
class OwTree {
public:
    explicit OwTree(const DeviceTable& devices)
        : m_devices(devices) {}

    // OWFS's name of a device: family, a point, ROM bytes 1 to 6 in upper-case hex.
    static QString deviceName(const DeviceRecord& device);

    // The entries of a directory as full paths, or nothing when the path is no directory.
    std::optional<QStringList> list(const QString& path) const;
    // A property's text, or a negative errno (-ENOENT for an unknown path, -EISDIR for a directory, -EIO for a
    // thermometer whose last reading is a code).
    std::variant<QByteArray, int> read(const QString& path) const;
    bool exists(const QString& path) const;

private:
    // Path split into the device's index (0 for the root) and the property (empty for a directory); nothing when
    // the path names neither.
    struct Resolved {
        int device = 0;
        QString property;
    };
    std::optional<Resolved> resolve(const QString& path) const;

    const DeviceTable& m_devices;
};
