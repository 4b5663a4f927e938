#pragma once

#include "system/PortIo.h"

#include <QMap>
#include <QString>

// Parallel-port access through the Linux ppdev driver: each call opens the port's device, claims the port,
// reads or writes the data register, releases and closes it, so no other program is locked out between
// calls. Addresses without a device, a missing device or one the user may not open fail; the data register
// keeps its value between claims. On other systems every call fails.
class PpdevPortIo : public PortIo {
public:
    // 888 -> /dev/parport0, 632 -> /dev/parport1.
    static QMap<std::int32_t, QString> defaultDevices();

    explicit PpdevPortIo(QMap<std::int32_t, QString> devices = defaultDevices());

    std::optional<std::uint8_t> readData(std::int32_t address) override;
    bool writeData(std::int32_t address, std::uint8_t value) override;

private:
    QMap<std::int32_t, QString> m_devices;
};
