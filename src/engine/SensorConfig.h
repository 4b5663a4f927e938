#pragma once

#include "EngineContext.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class BusThread;

// A thermometer's own settings for the device page of the object manager: its alarm registers, resolution and
// power mode are read from it, and the device's limits are written into its alarm registers and copied to its
// EEPROM. Both run as bus jobs; offered only while monitoring is off.
class SensorConfig : public QObject {
    Q_OBJECT
public:
    // What the page shows; a field left empty keeps what the page showed before.
    struct Fields {
        std::optional<QString> th;
        std::optional<QString> tl;
        std::optional<QString> power;
        std::optional<QString> resolution;
        std::optional<bool> resolutionEnabled;
    };

    SensorConfig(EngineContext& context, BusThread& bus, QObject* parent = nullptr);

    // Reads the device's configuration; done gets the fields (at once while monitoring is on).
    void ReadSensorConfig(int device, std::function<void(const Fields&)> done);
    // Writes TempMax and TempMin of the device as TH and TL, verifies them and copies them to the EEPROM; a DS18B20
    // gets its own configuration byte back, so its resolution stays. Failures are shown as messages; done runs
    // when the job is over.
    void WriteSensorLimits(int device, std::function<void()> done = {});

    static QString notAvailableText();
    static QString readErrorText();
    static QString writeErrorText();
    // A limit as the alarm register holds it: rounded half to even, two's complement below 0.
    static int registerValue(float limit);

private:
    EngineContext& m_c;
    BusThread& m_bus;
};
