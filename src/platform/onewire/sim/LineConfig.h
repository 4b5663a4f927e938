#pragma once

#include "Ds18x20.h"
#include "SimClock.h"
#include "SimulatedLine.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace onewire {

// What the simulated line carries, read from the JSON configuration shared by the simulated adapter
// (PortType 100) and linesim:
//   {"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "temperature": 21.5},
//                {"family": "DS18S20", "temperature": {"mean": 5.0, "amplitude": 2.0, "period": 600}},
//                {"family": "DS18B20", "resolution": 11, "parasite": true, "fault": "crc", "fault_rate": 0.1}],
//    "fault": "short_circuit", "seed": 7}
// Sensor keys: family (required), rom, temperature, resolution, parasite, fault, fault_rate, th, tl. Line keys:
// fault ("no_presence" or "short_circuit"), seed (of the fault dice). Unknown keys are refused.
struct LineConfig {
    std::vector<Ds18x20::Settings> sensors;
    SimulatedLine::LineFault lineFault = SimulatedLine::LineFault::None;
    std::optional<quint32> seed;

    // nullopt with a message naming the sensor and the key at fault.
    static std::optional<LineConfig> parse(const QByteArray& json, QString* error);
    static std::optional<LineConfig> load(const QString& path, QString* error);
    // A few DS18B20 and DS18S20 with slowly changing temperatures, one of them parasite-powered.
    static LineConfig defaultLine();

    std::shared_ptr<SimulatedLine> build(std::shared_ptr<SimClock> clock) const;
};

} // namespace onewire
