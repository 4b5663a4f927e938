#pragma once

#include "FixedText.h"

#include <QList>
#include <QString>

#include <cstdint>

class ByteReader;
class ByteWriter;

// A named group of devices. The stored form has a fixed part, the variable Devices block and ten more bytes.
struct ObjectRecord {
    // Size the settings file announces for object records; it counts the Devices block as 4 bytes.
    static constexpr int AnnouncedSize = 1110;

    std::int16_t Number = 0;
    FixedText<30> Name;
    float TempMin = 0;
    float TempMax = 0;
    FixedText<255> WavPathTempMin;
    FixedText<255> WavPathTempMax;
    float HumMin = 0;
    float HumMax = 0;
    FixedText<255> WavPathHumMin;
    FixedText<255> WavPathHumMax;
    bool SoundAlarm = false;
    bool TempAlarmOn = false; // run time
    bool HumAlarmOn = false;  // run time
    bool ContinuousSound = false;
    std::int16_t Spare1 = 0;
    std::int16_t Spare2 = 0;
    float Temperature = 0; // run time
    float Humidity = 0;    // run time
    std::int32_t GraphColor = 0;
    std::int16_t TempSource = 0;
    std::int16_t HumSource = 0;
    // Element 0 is always 0 and not a device; elements 1..DeviceCount are device indices. Empty when never built.
    QList<std::int16_t> Devices;
    std::int16_t DeviceCount = 0;
    std::int16_t GridRow = 0; // run time
    bool Folded = false;
    bool LogTemperature = false;
    bool LogHumidity = false;

    bool operator==(const ObjectRecord&) const = default;

    static ObjectRecord makeTemplate(const QString& programFolder);

    // Reads the record; the Devices block never grows beyond what the reader still holds.
    void read(ByteReader& in);
    void write(ByteWriter& out) const;
    // The Devices block alone, shared with the older object layout.
    static QList<std::int16_t> readDeviceList(ByteReader& in);
    static void writeDeviceList(ByteWriter& out, const QList<std::int16_t>& list);
    // Bytes the record takes on disk.
    qsizetype storedSize() const;
};
