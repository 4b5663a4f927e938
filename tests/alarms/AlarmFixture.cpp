#include "AlarmFixture.h"

#include "ReadingCode.h"

namespace {

QString kindName(AlarmKind kind) {
    switch (kind) {
    case AlarmKind::DeviceTemp:
        return QStringLiteral("d%1-temp");
    case AlarmKind::DeviceHum:
        return QStringLiteral("d%1-hum");
    case AlarmKind::ObjectTemp:
        return QStringLiteral("o%1-temp");
    case AlarmKind::ObjectHum:
        return QStringLiteral("o%1-hum");
    }
    return {};
}

} // namespace

QString AlarmFixture::soundPath(AlarmKind kind, int index, bool above) {
    return QStringLiteral("/snd/") + kindName(kind).arg(index) +
           (above ? QStringLiteral("-max.wav") : QStringLiteral("-min.wav"));
}

QString AlarmFixture::programPath(AlarmKind kind, int index, bool above) {
    return QStringLiteral("/prog/") + kindName(kind).arg(index) +
           (above ? QStringLiteral("-max") : QStringLiteral("-min"));
}

AlarmFixture::AlarmFixture() {
    options = Options::defaults(QStringLiteral("/home"));
    options.RdErrorSndAlarmSnd = QStringLiteral("  /snd/Electr.Wav  ");

    devices.resize(3);
    objects.resize(3);
    const char* deviceNames[] = {"", "  Котельная   ", "Улица"};
    const char* objectNames[] = {"", "Склад", " Цех "};
    for (int i = 1; i <= 2; ++i) {
        DeviceRecord& d = devices[static_cast<std::size_t>(i)];
        d.Name.setText(QString::fromUtf8(deviceNames[i]));
        d.GridRow = static_cast<std::int16_t>(i + 1);
        d.Enabled = true;
        d.TempMin = d.HumMin = 10;
        d.TempMax = d.HumMax = 20;
        d.Temperature = d.Humidity = ReadingCode::NoValue;
        d.SoundAlarm = true;
        d.ContinuousSound = true;
        d.RunPrograms = true;
        // Blanks around the paths, as the fixed-width fields hold them.
        d.WavPathTempMax.setText(QLatin1Char(' ') + soundPath(AlarmKind::DeviceTemp, i, true));
        d.WavPathTempMin.setText(soundPath(AlarmKind::DeviceTemp, i, false));
        d.WavPathHumMax.setText(soundPath(AlarmKind::DeviceHum, i, true));
        d.WavPathHumMin.setText(soundPath(AlarmKind::DeviceHum, i, false));
        d.ProgPathTempMax.setText(QLatin1Char(' ') + programPath(AlarmKind::DeviceTemp, i, true));
        d.ProgPathTempMin.setText(programPath(AlarmKind::DeviceTemp, i, false));
        d.ProgPathHumMax.setText(programPath(AlarmKind::DeviceHum, i, true));
        d.ProgPathHumMin.setText(programPath(AlarmKind::DeviceHum, i, false));
        d.LptControl = true;
        d.LptPortTemp = d.LptPortHum = LptOutputs::Lpt1;
        const auto first = static_cast<std::uint8_t>((i - 1) * 4);
        d.LptChannel = {first, std::uint8_t(first + 1), std::uint8_t(first + 2), std::uint8_t(first + 3)};
        d.LptAction = {1, 1, 1, 1};
        d.LptNormal = {0, 0, 0, 0};

        ObjectRecord& o = objects[static_cast<std::size_t>(i)];
        o.Name.setText(QString::fromUtf8(objectNames[i]));
        o.GridRow = static_cast<std::int16_t>(i == 1 ? 1 : 4);
        o.TempMin = o.HumMin = 10;
        o.TempMax = o.HumMax = 20;
        o.Temperature = o.Humidity = ReadingCode::NoValue;
        o.SoundAlarm = true;
        o.ContinuousSound = true;
        o.WavPathTempMax.setText(soundPath(AlarmKind::ObjectTemp, i, true));
        o.WavPathTempMin.setText(soundPath(AlarmKind::ObjectTemp, i, false));
        o.WavPathHumMax.setText(soundPath(AlarmKind::ObjectHum, i, true));
        o.WavPathHumMin.setText(soundPath(AlarmKind::ObjectHum, i, false));
    }
    lpt.applyRestingStates(devices);
}

void AlarmFixture::setValue(AlarmKind kind, int index, float value) {
    const auto i = static_cast<std::size_t>(index);
    switch (kind) {
    case AlarmKind::DeviceTemp:
        devices[i].Temperature = value;
        break;
    case AlarmKind::DeviceHum:
        devices[i].Humidity = value;
        break;
    case AlarmKind::ObjectTemp:
        objects[i].Temperature = value;
        break;
    case AlarmKind::ObjectHum:
        objects[i].Humidity = value;
        break;
    }
}

void AlarmFixture::deliver(AlarmKind kind, int index, float value) {
    setValue(kind, index, value);
    switch (kind) {
    case AlarmKind::DeviceTemp:
        thresholds.CheckDeviceTempAlarm(index);
        break;
    case AlarmKind::DeviceHum:
        thresholds.CheckDeviceHumAlarm(index);
        break;
    case AlarmKind::ObjectTemp:
        thresholds.CheckObjectTempAlarm(index);
        break;
    case AlarmKind::ObjectHum:
        thresholds.CheckObjectHumAlarm(index);
        break;
    }
}

void AlarmFixture::setLimits(AlarmKind kind, int index, float min, float max) {
    const auto i = static_cast<std::size_t>(index);
    switch (kind) {
    case AlarmKind::DeviceTemp:
        devices[i].TempMin = min;
        devices[i].TempMax = max;
        break;
    case AlarmKind::DeviceHum:
        devices[i].HumMin = min;
        devices[i].HumMax = max;
        break;
    case AlarmKind::ObjectTemp:
        objects[i].TempMin = min;
        objects[i].TempMax = max;
        break;
    case AlarmKind::ObjectHum:
        objects[i].HumMin = min;
        objects[i].HumMax = max;
        break;
    }
}

int AlarmFixture::row(AlarmKind kind, int index) const {
    const auto i = static_cast<std::size_t>(index);
    return isObject(kind) ? objects[i].GridRow : devices[i].GridRow;
}

int AlarmFixture::channel(AlarmKind kind, int index, bool above) const {
    const std::size_t element = (isHumidity(kind) ? 2 : 0) + (above ? 0 : 1);
    return devices[static_cast<std::size_t>(index)].LptChannel[element];
}
