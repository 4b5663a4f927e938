#include "StandardSettingsFile.h"

namespace Fixture {

StandardFile standardFile(const QString& folder, const References& refs, bool runTimeCleared,
                          const FileLayout& layout) {
    StoredBytes d1 = templateDevice(folder);
    const int rom[8] = {0x28, 0xAC, 0x0F, 0x6A, 0x03, 0x00, 0x00, 0x3F};
    for (int i = 0; i < 8; ++i)
        d1.i16(Dev::Rom + 2 * i, qint16(rom[i]));
    d1.text(Dev::Name, 30, QStringLiteral("Подвал"));
    d1.f32(Dev::TempMin, -10.5f).f32(Dev::TempMax, 30.25f).f32(Dev::ProgTempMin, -10.5f).f32(Dev::ProgTempMax, 30.25f);
    d1.i16(Dev::RunPrograms, -1).text(Dev::ProgPathTempMin, 255, QStringLiteral("/usr/bin/notify низко"));
    d1.raw(Dev::SparePath1, QByteArray("spare one \x01\x02 ", 13));
    d1.raw(Dev::SparePath2, QByteArray("odd\0pad", 7));
    d1.i16(Dev::Spare16, 0x1234).i32(Dev::GraphColor, 0x00FF8040).f32(Dev::Correction, -0.5f);
    d1.i16(Dev::PairDevice, 2).i16(Dev::GridRow, 5).i16(Dev::ShowOnGraph, -1);
    d1.i16(Dev::SaveLastValue, -1).i16(Dev::LastValueUnixTime, -1).i16(Dev::LptControl, -1);
    d1.i32(Dev::LptPortHum, 632);
    const quint8 channel[4] = {3, 4, 5, 6}, action[4] = {1, 0, 2, 1}, normal[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i)
        d1.u8(Dev::LptChannel + i, channel[i]).u8(Dev::LptAction + i, action[i]).u8(Dev::LptNormal + i, normal[i]);

    StoredBytes d2 = templateDevice(folder);
    d2.i16(Dev::Rom, 0x10).i16(Dev::Rom + 2, 0x51).text(Dev::Name, 30, QStringLiteral("  Влажный "));
    d2.i16(Dev::IsWet, -1).i16(Dev::PairDevice, 1).i16(Dev::LogHumidity, -1).i16(Dev::ContinuousSound, -1);

    StoredBytes d3 = templateDevice(folder);
    d3.i16(Dev::Rom, 0x81).text(Dev::Name, 30, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
    d3.i16(Dev::Enabled, 0).i16(Dev::SoundAlarm, 0);

    QList<StoredBytes*> devices{&d1, &d2, &d3};
    for (int i = 0; i < 3; ++i) {
        StoredBytes& d = *devices[i];
        d.i16(Dev::ObjectIndex, refs.objectIndex[i]);
        if (runTimeCleared)
            continue;
        d.f32(Dev::Temperature, 21.5f + float(i)).f32(Dev::Humidity, 40.0f);
        d.i16(Dev::TempAlarmOn, -1).i16(Dev::HumAlarmOn, 1).i16(Dev::SpareFlag, 7);
    }

    StoredBytes o1 = templateObject(folder);
    o1.text(Obj::Name, 30, QStringLiteral("Самостоятельные устройства"));
    StoredBytes o2 = templateObject(folder);
    o2.i16(Obj::Number, 2).text(Obj::Name, 30, QStringLiteral("Склад")).f32(Obj::TempMin, -5.0f);
    o2.i16(Obj::Spare1, -77).i16(Obj::Spare2, 99).i32(Obj::GraphColor, 0x123456).i16(Obj::ContinuousSound, -1);
    StoredBytes o3 = templateObject(folder);
    o3.i16(Obj::Number, 3).text(Obj::Name, 30, QStringLiteral("Улица")).f32(Obj::HumMax, 95.5f);
    QList<StoredBytes*> objects{&o1, &o2, &o3};
    for (int i = 0; i < 3; ++i) {
        StoredBytes& o = *objects[i];
        o.i16(Obj::TempSource, refs.tempSource[i]).i16(Obj::HumSource, refs.humSource[i]);
        if (runTimeCleared)
            continue;
        o.f32(Obj::Temperature, 5.0f).f32(Obj::Humidity, 60.0f).i16(Obj::TempAlarmOn, -1).i16(Obj::HumAlarmOn, -1);
    }

    StandardFile file;
    file.bytes =
        settingsFile({templateDevice(folder).bytes(), d1.bytes(), d2.bytes(), d3.bytes()},
                     {objectRecord(templateObject(folder), {}), objectRecord(o1, {0}),
                      objectRecord(o2, {0, 1, 2}, {2, 4, -1, -1, 0}), objectRecord(o3, {0, 3}, {1, 0, 0, 0, -1})},
                     layout, &file.map);
    return file;
}

QByteArray patched16(QByteArray bytes, int offset, qint16 v) {
    bytes[offset] = char(v & 0xFF);
    bytes[offset + 1] = char((quint16(v) >> 8) & 0xFF);
    return bytes;
}

} // namespace Fixture
