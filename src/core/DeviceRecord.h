#pragma once

#include "FixedText.h"

#include <QString>

#include <array>
#include <cstdint>

class ByteReader;
class ByteWriter;

// One 1-Wire device: the user's settings and, beside them, a few run-time values. Field names and their stored
// order are those of the settings file; StoredSize bytes on disk.
struct DeviceRecord {
    static constexpr int StoredSize = 2702;
    static constexpr std::int16_t FamilyDS18S20 = 0x10;
    static constexpr std::int16_t FamilyDS18B20 = 0x28;

    std::array<std::int16_t, 9> Rom{};
    FixedText<30> Name;
    float TempMin = 0;
    float TempMax = 0;
    float HumMin = 0;
    float HumMax = 0;
    bool RunPrograms = false;
    float ProgTempMin = 0;
    float ProgTempMax = 0;
    FixedText<255> ProgPathTempMin;
    FixedText<255> ProgPathTempMax;
    FixedText<255> SparePath1;
    float ProgHumMin = 0;
    float ProgHumMax = 0;
    FixedText<255> ProgPathHumMin;
    FixedText<255> ProgPathHumMax;
    FixedText<255> SparePath2;
    FixedText<255> WavPathTempMin;
    FixedText<255> WavPathTempMax;
    FixedText<255> WavPathHumMin;
    FixedText<255> WavPathHumMax;
    bool SoundAlarm = false;
    bool TempAlarmOn = false; // run time
    bool HumAlarmOn = false;  // run time
    std::int16_t SpareFlag = 0;
    bool ContinuousSound = false;
    bool Enabled = false;
    bool ShowOnGraph = false;
    std::int16_t Spare16 = 0;
    std::int32_t GraphColor = 0;
    float Correction = 0;
    bool IsWet = false;
    std::int16_t PairDevice = 0;
    float Temperature = 0; // run time
    float Humidity = 0;    // run time
    std::int16_t ObjectIndex = 0;
    std::int16_t GridRow = 0; // run time
    bool LogTemperature = false;
    bool LogHumidity = false;
    bool SaveLastValue = false;
    bool LastValueUnixTime = false;
    bool LptControl = false;
    std::int32_t LptPortTemp = 0;
    std::int32_t LptPortHum = 0;
    // Outputs in this order: temperature above, temperature below, humidity above, humidity below.
    std::array<std::uint8_t, 4> LptChannel{};
    std::array<std::uint8_t, 4> LptAction{};
    std::array<std::uint8_t, 4> LptNormal{};

    bool operator==(const DeviceRecord&) const = default;

    // The template element 0 of a fresh table; sound paths point into programFolder.
    static DeviceRecord makeTemplate(const QString& programFolder);

    int family() const { return Rom[0]; }
    // ROM bytes as 16 upper-case hex digits, family code first.
    QString romHex() const;

    void read(ByteReader& in);
    void write(ByteWriter& out) const;
};
