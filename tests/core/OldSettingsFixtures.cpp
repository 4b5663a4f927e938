#include "OldSettingsFixtures.h"

#include <cstring>

using namespace Fixture;

namespace OldFixture {

OldDevice oldDevice(int i) {
    if (i == 0)
        return {0, QString(), -55, 125, 0, 100, 0, 0, false, 0, 1, false};
    return {qint16(0x40 + i),
            QStringLiteral("Датчик %1").arg(i),
            float(-10 - i),
            float(30 + i),
            float(10 + i),
            float(90 - i),
            0x00102030 * i,
            0.25f * float(i),
            i == 2,
            qint16(i == 1   ? 2
                   : i == 2 ? 1
                            : 0),
            qint16(i == 3 ? 3 : 2),
            i == 2};
}

namespace {

void setRom(StoredBytes& b, const OldDevice& d) {
    b.i16(0, d.serial == 0 ? 0 : 0x28).i16(2, d.serial).i16(14, qint16(0xC0 + d.serial));
}

} // namespace

// The fields every layout names, for the expected records.
DeviceRecord namedFields(const OldDevice& d) {
    DeviceRecord e;
    e.Rom[0] = d.serial == 0 ? 0 : 0x28;
    e.Rom[1] = d.serial;
    e.Rom[7] = qint16(0xC0 + d.serial);
    // A text that was stored padded with spaces, as the fixtures store it.
    StoredBytes name(30);
    name.text(0, 30, d.name);
    std::memcpy(e.Name.raw.data(), name.bytes().constData(), 30);
    e.TempMin = d.tempMin;
    e.TempMax = d.tempMax;
    e.HumMin = d.humMin;
    e.HumMax = d.humMax;
    e.WavPathTempMin.setText(kOldWav);
    e.WavPathTempMax.setText(kOldWav + QStringLiteral("1"));
    e.WavPathHumMin.setText(kOldWav + QStringLiteral("2"));
    e.WavPathHumMax.setText(kOldWav + QStringLiteral("3"));
    e.SoundAlarm = true;
    e.ContinuousSound = d.serial % 2 == 1;
    e.Enabled = d.serial != 0x43;
    e.GraphColor = d.color;
    e.Correction = d.correction;
    e.IsWet = d.isWet;
    e.PairDevice = d.pair;
    e.ObjectIndex = d.object;
    e.LogTemperature = true;
    e.LogHumidity = d.logHumidity;
    // Fixed for every converted device.
    e.Temperature = -500.0f;
    e.Humidity = -500.0f;
    e.LptPortTemp = 888;
    e.LptPortHum = 888;
    e.LptAction = {2, 2, 2, 2};
    return e;
}

// devices.dat 2.12.4/2.13.4: the current layout up to LogHumidity, with every field the conversion must not take
// over holding something.
QByteArray device2698(const OldDevice& d) {
    StoredBytes b(2698);
    setRom(b, d);
    b.text(Dev::Name, 30, d.name);
    b.f32(Dev::TempMin, d.tempMin).f32(Dev::TempMax, d.tempMax).f32(Dev::HumMin, d.humMin).f32(Dev::HumMax, d.humMax);
    b.i16(Dev::RunPrograms, -1).f32(Dev::ProgTempMin, 99).f32(Dev::ProgTempMax, 98);
    b.f32(Dev::ProgHumMin, 97).f32(Dev::ProgHumMax, 96);
    b.text(Dev::ProgPathTempMin, 255, QStringLiteral("low.exe")).text(Dev::ProgPathTempMax, 255, QStringLiteral("hi"));
    b.text(Dev::ProgPathHumMin, 255, QStringLiteral("dry")).text(Dev::ProgPathHumMax, 255, QStringLiteral("wet"));
    b.raw(Dev::SparePath1, kSpare).raw(Dev::SparePath2, kSpare);
    b.text(Dev::WavPathTempMin, 255, kOldWav).text(Dev::WavPathTempMax, 255, kOldWav + QStringLiteral("1"));
    b.text(Dev::WavPathHumMin, 255, kOldWav + QStringLiteral("2"));
    b.text(Dev::WavPathHumMax, 255, kOldWav + QStringLiteral("3"));
    b.i16(Dev::SoundAlarm, -1).i16(Dev::TempAlarmOn, -1).i16(Dev::HumAlarmOn, -1).i16(Dev::SpareFlag, 7);
    b.i16(Dev::ContinuousSound, d.serial % 2 == 1 ? -1 : 0).i16(Dev::Enabled, d.serial != 0x43 ? -1 : 0);
    b.i16(Dev::ShowOnGraph, -1).i16(Dev::Spare16, 0x1234);
    b.i32(Dev::GraphColor, d.color).f32(Dev::Correction, d.correction);
    b.i16(Dev::IsWet, d.isWet ? -1 : 0).i16(Dev::PairDevice, d.pair);
    b.f32(Dev::Temperature, 21.5f).f32(Dev::Humidity, 50.0f);
    b.i16(Dev::ObjectIndex, d.object).i16(Dev::GridRow, 5);
    b.i16(Dev::LogTemperature, -1).i16(Dev::LogHumidity, d.logHumidity ? -1 : 0);
    // The old tail: an int16, two int32 and 12 bytes.
    b.i16(2676, -1).i32(2678, 632).i32(2682, 632);
    for (int i = 2686; i < 2698; ++i)
        b.u8(i, 1);
    return b.bytes();
}

DeviceRecord expected2698(const OldDevice& d) {
    DeviceRecord e = namedFields(d);
    e.ProgPathTempMin.setText(QStringLiteral("low.exe"));
    e.ProgPathTempMax.setText(QStringLiteral("hi"));
    e.ProgPathHumMin.setText(QStringLiteral("dry"));
    e.ProgPathHumMax.setText(QStringLiteral("wet"));
    std::memcpy(e.SparePath1.raw.data(), kSpare.constData(), std::size_t(kSpare.size()));
    std::memcpy(e.SparePath2.raw.data(), kSpare.constData(), std::size_t(kSpare.size()));
    e.ProgTempMin = d.tempMin;
    e.ProgTempMax = d.tempMax;
    e.ProgHumMin = d.humMin;
    e.ProgHumMax = d.humMax;
    return e;
}

// devices.dat 2.11.4 (1150 bytes); the ignored fields hold something.
QByteArray device1150(const OldDevice& d) {
    StoredBytes b(1150);
    for (int i = 1086; i < 1150; ++i)
        b.u8(i, 0x5A);
    setRom(b, d);
    b.text(18, 30, d.name);
    b.f32(48, d.tempMin).f32(52, d.tempMax).f32(56, d.humMin).f32(60, d.humMax);
    b.text(64, 255, kOldWav).text(319, 255, kOldWav + QStringLiteral("1"));
    b.text(574, 255, kOldWav + QStringLiteral("2")).text(829, 255, kOldWav + QStringLiteral("3"));
    b.i16(1084, -1);
    b.i16(1092, d.serial % 2 == 1 ? -1 : 0).i16(1094, d.serial != 0x43 ? -1 : 0);
    b.i32(1100, d.color).f32(1104, d.correction).i16(1108, d.isWet ? -1 : 0).i16(1110, d.pair);
    b.i16(1120, d.object);
    b.i16(1124, -1).i16(1126, d.logHumidity ? -1 : 0);
    return b.bytes();
}

DeviceRecord expected1150(const OldDevice& d) {
    DeviceRecord e = namedFields(d);
    e.ProgTempMin = d.tempMin;
    e.ProgTempMax = d.tempMax;
    e.ProgHumMin = d.humMin;
    e.ProgHumMax = d.humMax;
    return e;
}

// ds1820.dat (1120 bytes): limits in whole degrees.
QByteArray device1120(const OldDevice& d) {
    StoredBytes b(1120);
    for (int i : {1078, 1080, 1082, 1088, 1090, 1104, 1106, 1108, 1110, 1114})
        b.i16(i, 0x5A5A);
    setRom(b, d);
    b.text(18, 30, d.name);
    b.i16(48, qint16(d.tempMin)).i16(50, qint16(d.tempMax)).i16(52, qint16(d.humMin)).i16(54, qint16(d.humMax));
    b.text(56, 255, kOldWav).text(311, 255, kOldWav + QStringLiteral("1"));
    b.text(566, 255, kOldWav + QStringLiteral("2")).text(821, 255, kOldWav + QStringLiteral("3"));
    b.i16(1076, -1);
    b.i16(1084, d.serial % 2 == 1 ? -1 : 0).i16(1086, d.serial != 0x43 ? -1 : 0);
    b.i32(1092, d.color).f32(1096, d.correction).i16(1100, d.isWet ? -1 : 0).i16(1102, d.pair);
    b.i16(1112, d.object);
    b.i16(1116, -1).i16(1118, d.logHumidity ? -1 : 0);
    return b.bytes();
}

OldObject oldObject(int i) {
    switch (i) {
    case 0:
        return {QStringLiteral("Default"), -55, 125, 0, 100, -1, -1, {}, {}};
    case 1:
        return {QStringLiteral("Самостоятельные устройства"), -55, 125, 0, 100, -1, -1, {0}, {}};
    default:
        return {QStringLiteral("Склад"), -5, 25, 20, 80, 1, 2, {0, 1, 2}, {2, 3, -1, -1, 0}};
    }
}

// objects.dat (1102 bytes with the list counted as 4).
QByteArray object1102(int i) {
    const OldObject o = oldObject(i);
    StoredBytes b(1088);
    b.i16(0, qint16(i)).text(2, 30, o.name).i16(32, o.tempMin).i16(34, o.tempMax);
    b.text(36, 255, kOldWav).text(291, 255, kOldWav).i16(546, o.humMin).i16(548, o.humMax);
    b.text(550, 255, kOldWav).text(805, 255, kOldWav);
    b.i16(1060, -1).i16(1062, 0).i16(1064, 0).i16(1066, -1).i16(1068, qint16(-10 * i)).i16(1070, qint16(i));
    b.i32(1072, 0x5A5A5A5A).i32(1076, 0x5A5A5A5A);
    b.i32(1080, 0x0000FF00 + i).i16(1084, o.tempSource).i16(1086, o.humSource);
    return objectRecord(b, o.devices, o.tail);
}

ObjectRecord expected1102(int i) {
    const OldObject o = oldObject(i);
    ObjectRecord e;
    e.Number = qint16(i);
    e.Name.setText(o.name);
    e.TempMin = o.tempMin;
    e.TempMax = o.tempMax;
    e.HumMin = o.humMin;
    e.HumMax = o.humMax;
    for (auto* t : {&e.WavPathTempMin, &e.WavPathTempMax, &e.WavPathHumMin, &e.WavPathHumMax})
        t->setText(kOldWav);
    e.SoundAlarm = true;
    e.ContinuousSound = true;
    e.Spare1 = qint16(-10 * i);
    e.Spare2 = qint16(i);
    e.GraphColor = 0x0000FF00 + i;
    e.TempSource = o.tempSource;
    e.HumSource = o.humSource;
    e.Devices = o.devices;
    e.DeviceCount = o.tail.deviceCount;
    e.GridRow = o.tail.gridRow;
    e.Folded = o.tail.folded != 0;
    e.LogTemperature = o.tail.logTemperature != 0;
    e.LogHumidity = o.tail.logHumidity != 0;
    e.Temperature = -500.0f;
    e.Humidity = -500.0f;
    return e;
}

// Current-layout objects for an old devices.dat: objects 0..3, devices 1, 2 in object 2 and 3 in object 3.
QList<QByteArray> currentObjects(const QString& folder) {
    StoredBytes o1 = templateObject(folder);
    o1.text(Obj::Name, 30, QStringLiteral("Самостоятельные устройства"));
    StoredBytes o2 = templateObject(folder);
    o2.i16(Obj::Number, 2).text(Obj::Name, 30, QStringLiteral("Склад")).i16(Obj::Spare1, -77);
    o2.f32(Obj::Temperature, 5.0f).i16(Obj::TempSource, 1);
    StoredBytes o3 = templateObject(folder);
    o3.i16(Obj::Number, 3).text(Obj::Name, 30, QStringLiteral("Улица"));
    return {objectRecord(templateObject(folder), {}), objectRecord(o1, {0}), objectRecord(o2, {0, 1, 2}, {2}),
            objectRecord(o3, {0, 3}, {1})};
}

QByteArray oldDevicesDat(const QString& folder, const QString& version, int deviceCount, FileLayout layout) {
    const bool layout1150 = version == QLatin1String("2.11.4");
    QList<QByteArray> devices;
    for (int i = 0; i <= deviceCount; ++i)
        devices.append(layout1150 ? device1150(oldDevice(i)) : device2698(oldDevice(i)));
    layout.version = version;
    if (layout.deviceRecordSize == 2702)
        layout.deviceRecordSize = layout1150 ? 1150 : 2698;
    return settingsFile(devices, currentObjects(folder), layout);
}

QByteArray ds1820Dat(int records) {
    QByteArray b;
    for (int i = 0; i < records; ++i)
        b += device1120(oldDevice(i));
    return b;
}

QByteArray objectsDat(int records) {
    QByteArray b;
    for (int i = 0; i < records; ++i)
        b += object1102(i);
    return b;
}

} // namespace OldFixture
