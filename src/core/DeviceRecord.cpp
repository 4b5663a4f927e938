#include "DeviceRecord.h"

#include "ProgramFolder.h"
#include "ReadingCode.h"
#include "StoredFields.h"

using stored::readFlag;
using stored::readText;
using stored::writeText;

DeviceRecord DeviceRecord::makeTemplate(const QString& programFolder) {
    DeviceRecord d;
    d.TempMin = -55.0f;
    d.TempMax = 125.0f;
    d.HumMin = 0.0f;
    d.HumMax = 100.0f;
    d.ProgTempMin = d.TempMin;
    d.ProgTempMax = d.TempMax;
    d.ProgHumMin = d.HumMin;
    d.ProgHumMax = d.HumMax;
    const QString wav = ProgramFolder::defaultAlarmSound(programFolder);
    d.WavPathTempMin.setText(wav);
    d.WavPathTempMax.setText(wav);
    d.WavPathHumMin.setText(wav);
    d.WavPathHumMax.setText(wav);
    d.SoundAlarm = true;
    d.Enabled = true;
    d.Temperature = ReadingCode::NoValue;
    d.Humidity = ReadingCode::NoValue;
    d.ObjectIndex = 1;
    d.LogTemperature = true;
    d.LptPortTemp = 888;
    d.LptPortHum = 888;
    d.LptAction = {2, 2, 2, 2};
    return d;
}

QString DeviceRecord::romHex() const {
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QStringLiteral("%1").arg(Rom[i] & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

void DeviceRecord::read(ByteReader& in) {
    for (auto& b : Rom)
        b = in.int16();
    readText(in, Name);
    TempMin = in.float32();
    TempMax = in.float32();
    HumMin = in.float32();
    HumMax = in.float32();
    RunPrograms = readFlag(in);
    ProgTempMin = in.float32();
    ProgTempMax = in.float32();
    readText(in, ProgPathTempMin);
    readText(in, ProgPathTempMax);
    readText(in, SparePath1);
    ProgHumMin = in.float32();
    ProgHumMax = in.float32();
    readText(in, ProgPathHumMin);
    readText(in, ProgPathHumMax);
    readText(in, SparePath2);
    readText(in, WavPathTempMin);
    readText(in, WavPathTempMax);
    readText(in, WavPathHumMin);
    readText(in, WavPathHumMax);
    SoundAlarm = readFlag(in);
    TempAlarmOn = readFlag(in);
    HumAlarmOn = readFlag(in);
    SpareFlag = in.int16();
    ContinuousSound = readFlag(in);
    Enabled = readFlag(in);
    ShowOnGraph = readFlag(in);
    Spare16 = in.int16();
    GraphColor = in.int32();
    Correction = in.float32();
    IsWet = readFlag(in);
    PairDevice = in.int16();
    Temperature = in.float32();
    Humidity = in.float32();
    ObjectIndex = in.int16();
    GridRow = in.int16();
    LogTemperature = readFlag(in);
    LogHumidity = readFlag(in);
    SaveLastValue = readFlag(in);
    LastValueUnixTime = readFlag(in);
    LptControl = readFlag(in);
    LptPortTemp = in.int32();
    LptPortHum = in.int32();
    for (auto& b : LptChannel)
        b = in.uint8();
    for (auto& b : LptAction)
        b = in.uint8();
    for (auto& b : LptNormal)
        b = in.uint8();
}

void DeviceRecord::write(ByteWriter& out) const {
    for (auto b : Rom)
        out.int16(b);
    writeText(out, Name);
    out.float32(TempMin);
    out.float32(TempMax);
    out.float32(HumMin);
    out.float32(HumMax);
    out.flag16(RunPrograms);
    out.float32(ProgTempMin);
    out.float32(ProgTempMax);
    writeText(out, ProgPathTempMin);
    writeText(out, ProgPathTempMax);
    writeText(out, SparePath1);
    out.float32(ProgHumMin);
    out.float32(ProgHumMax);
    writeText(out, ProgPathHumMin);
    writeText(out, ProgPathHumMax);
    writeText(out, SparePath2);
    writeText(out, WavPathTempMin);
    writeText(out, WavPathTempMax);
    writeText(out, WavPathHumMin);
    writeText(out, WavPathHumMax);
    out.flag16(SoundAlarm);
    out.flag16(TempAlarmOn);
    out.flag16(HumAlarmOn);
    out.int16(SpareFlag);
    out.flag16(ContinuousSound);
    out.flag16(Enabled);
    out.flag16(ShowOnGraph);
    out.int16(Spare16);
    out.int32(GraphColor);
    out.float32(Correction);
    out.flag16(IsWet);
    out.int16(PairDevice);
    out.float32(Temperature);
    out.float32(Humidity);
    out.int16(ObjectIndex);
    out.int16(GridRow);
    out.flag16(LogTemperature);
    out.flag16(LogHumidity);
    out.flag16(SaveLastValue);
    out.flag16(LastValueUnixTime);
    out.flag16(LptControl);
    out.int32(LptPortTemp);
    out.int32(LptPortHum);
    for (auto b : LptChannel)
        out.uint8(b);
    for (auto b : LptAction)
        out.uint8(b);
    for (auto b : LptNormal)
        out.uint8(b);
}
