#include "ObjectRecord.h"

#include "ProgramFolder.h"
#include "ReadingCode.h"
#include "StoredFields.h"

using stored::readFlag;
using stored::readText;
using stored::writeText;

ObjectRecord ObjectRecord::makeTemplate(const QString& programFolder) {
    ObjectRecord o;
    o.Number = 1;
    o.Name.setText(QStringLiteral("Default"));
    o.TempMin = -55.0f;
    o.TempMax = 125.0f;
    o.HumMin = 0.0f;
    o.HumMax = 100.0f;
    const QString wav = ProgramFolder::defaultAlarmSound(programFolder);
    o.WavPathTempMin.setText(wav);
    o.WavPathTempMax.setText(wav);
    o.WavPathHumMin.setText(wav);
    o.WavPathHumMax.setText(wav);
    o.SoundAlarm = true;
    o.Temperature = ReadingCode::NoValue;
    o.Humidity = ReadingCode::NoValue;
    o.TempSource = -1;
    o.HumSource = -1;
    return o;
}

QList<std::int16_t> ObjectRecord::readDeviceList(ByteReader& in) {
    QList<std::int16_t> list;
    const std::int16_t dimensions = in.int16();
    if (dimensions != 1)
        return list; // 0 is an empty list; anything else is not a list this program writes
    const std::int32_t count = in.int32();
    in.int32(); // lowest index, always 0
    // A damaged count must not make us allocate more than the buffer can hold.
    const qsizetype available = in.remaining() / 2;
    const qsizetype n = qBound<qsizetype>(0, qsizetype(count), available);
    list.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        list.append(in.int16());
    if (count > n)
        in.skip(2 * (qsizetype(count) - n));
    return list;
}

void ObjectRecord::writeDeviceList(ByteWriter& out, const QList<std::int16_t>& list) {
    if (list.isEmpty()) {
        out.int16(0);
        return;
    }
    out.int16(1);
    out.int32(static_cast<std::int32_t>(list.size()));
    out.int32(0);
    for (auto v : list)
        out.int16(v);
}

void ObjectRecord::read(ByteReader& in) {
    Number = in.int16();
    readText(in, Name);
    TempMin = in.float32();
    TempMax = in.float32();
    readText(in, WavPathTempMin);
    readText(in, WavPathTempMax);
    HumMin = in.float32();
    HumMax = in.float32();
    readText(in, WavPathHumMin);
    readText(in, WavPathHumMax);
    SoundAlarm = readFlag(in);
    TempAlarmOn = readFlag(in);
    HumAlarmOn = readFlag(in);
    ContinuousSound = readFlag(in);
    Spare1 = in.int16();
    Spare2 = in.int16();
    Temperature = in.float32();
    Humidity = in.float32();
    GraphColor = in.int32();
    TempSource = in.int16();
    HumSource = in.int16();
    Devices = readDeviceList(in);
    DeviceCount = in.int16();
    GridRow = in.int16();
    Folded = readFlag(in);
    LogTemperature = readFlag(in);
    LogHumidity = readFlag(in);
}

void ObjectRecord::write(ByteWriter& out) const {
    out.int16(Number);
    writeText(out, Name);
    out.float32(TempMin);
    out.float32(TempMax);
    writeText(out, WavPathTempMin);
    writeText(out, WavPathTempMax);
    out.float32(HumMin);
    out.float32(HumMax);
    writeText(out, WavPathHumMin);
    writeText(out, WavPathHumMax);
    out.flag16(SoundAlarm);
    out.flag16(TempAlarmOn);
    out.flag16(HumAlarmOn);
    out.flag16(ContinuousSound);
    out.int16(Spare1);
    out.int16(Spare2);
    out.float32(Temperature);
    out.float32(Humidity);
    out.int32(GraphColor);
    out.int16(TempSource);
    out.int16(HumSource);
    writeDeviceList(out, Devices);
    out.int16(DeviceCount);
    out.int16(GridRow);
    out.flag16(Folded);
    out.flag16(LogTemperature);
    out.flag16(LogHumidity);
}

qsizetype ObjectRecord::storedSize() const {
    return Devices.isEmpty() ? 1096 + 2 + 10 : 1116 + 2 * Devices.size();
}
