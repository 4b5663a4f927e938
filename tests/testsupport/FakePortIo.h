#pragma once

#include "system/PortIo.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>

// Parallel ports in memory: data registers by address (an address never written reads 0), a record of every
// read and write, and ports that fail on demand.
class FakePortIo : public PortIo {
public:
    std::optional<std::uint8_t> readData(std::int32_t address) override {
        reads.append(address);
        if (broken || failing.contains(address))
            return std::nullopt;
        return registers.value(address, 0);
    }
    bool writeData(std::int32_t address, std::uint8_t value) override {
        if (broken || failing.contains(address))
            return false;
        writes.append({address, value});
        registers.insert(address, value);
        return true;
    }

    // The bytes written to one port, in order.
    QList<int> bytesWritten(std::int32_t address) const {
        QList<int> bytes;
        for (const auto& [a, v] : writes) {
            if (a == address)
                bytes.append(v);
        }
        return bytes;
    }

    QMap<std::int32_t, std::uint8_t> registers;
    QList<std::int32_t> reads;
    QList<QPair<std::int32_t, std::uint8_t>> writes; // successful ones
    QSet<std::int32_t> failing;                      // addresses that cannot be reached
    bool broken = false;                             // no port can be reached
};
