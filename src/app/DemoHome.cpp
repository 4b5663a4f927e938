#include "DemoHome.h"

#include "AppLog.h"
#include "AtomicFile.h"
#include "DeviceSettingsFile.h"
#include "Options.h"
#include "SettingsStore.h"
#include "onewire/RomCode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <array>

namespace DemoHome {

namespace {

struct Sensor {
    const char* name;
    std::uint8_t family;
    std::uint8_t serial;
    int object;
    double mean;
    double amplitude;
    double periodS;
    float tempMin;
    float tempMax;
    bool sound;
    int wetPairOf; // the dry device of a wet thermometer, else 0
    const char* fault;
    double faultRate;
};

// Device index = position + 1. Objects: 1 stand-alone devices, 2 greenhouse, 3 store room.
constexpr std::array<Sensor, 6> Sensors = {{
    {"Улица", 0x10, 0x11, 1, -2.0, 4.0, 900, -30, 35, false, 0, nullptr, 0},
    {"Воздух", 0x28, 0x21, 2, 24.5, 3.0, 90, 15, 26, true, 0, nullptr, 0},
    {"Влажный термометр", 0x28, 0x22, 2, 20.5, 2.4, 90, -55, 125, false, 2, nullptr, 0},
    {"Почва", 0x10, 0x23, 2, 17.0, 1.0, 1200, 10, 30, false, 0, nullptr, 0},
    {"Стеллаж 1", 0x28, 0x31, 3, 6.0, 1.5, 600, 0, 12, false, 0, nullptr, 0},
    {"Стеллаж 2", 0x28, 0x32, 3, 7.0, 1.0, 700, 0, 12, false, 0, "crc", 0.15},
}};

onewire::RomCode romOf(const Sensor& s) {
    return onewire::RomCode::withCrc(s.family, {s.serial, 0x5A, 0x0C, 0x03, 0x00, 0x00});
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    return AtomicFile::write(path, bytes);
}

} // namespace

Paths locate(const QString& root) {
    const QString base = root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                              QStringLiteral("/Orvalis")
                                        : root;
    Paths p;
    p.folder = QDir(base).filePath(QStringLiteral("demo"));
    p.settingsFile = QDir(p.folder).filePath(QStringLiteral("Orvalis-demo.conf"));
    p.lineConfig = QDir(p.folder).filePath(QStringLiteral("demo-line.json"));
    return p;
}

void buildTables(const QString& folder, DeviceTable& devices, ObjectTable& objects) {
    devices = Tables::defaultDevices(folder);
    objects = Tables::defaultObjects(folder);
    for (const char* name : {"Теплица", "Склад"}) {
        ObjectRecord o = objects[0];
        o.Name.setText(QString::fromUtf8(name));
        o.Number = static_cast<std::int16_t>(objects.size());
        objects.push_back(o);
    }
    // The greenhouse shows its air temperature and the humidity of its pair; the store room the average.
    objects[2].TempSource = 2;
    objects[2].HumSource = 3;
    objects[2].HumMin = 40;
    objects[2].HumMax = 90;
    objects[3].TempSource = 0;

    std::uint32_t colour = 0x00C08040;
    for (const Sensor& s : Sensors) {
        DeviceRecord d = devices[0];
        romOf(s).toInt16(std::span<std::int16_t>(d.Rom.data(), 8));
        d.Name.setText(QString::fromUtf8(s.name));
        d.ObjectIndex = static_cast<std::int16_t>(s.object);
        d.TempMin = s.tempMin;
        d.TempMax = s.tempMax;
        d.SoundAlarm = s.sound;
        d.IsWet = s.wetPairOf != 0;
        d.PairDevice = static_cast<std::int16_t>(s.wetPairOf);
        d.ShowOnGraph = true;
        d.GraphColor = static_cast<std::int32_t>(colour);
        colour = (colour * 2654435761u) & 0x00FFFFFF;
        devices.push_back(d);
    }
    // A pair is two devices that name each other: the dry one names its wet partner too.
    for (std::size_t i = 1; i < devices.size(); ++i) {
        if (devices[i].IsWet && devices[i].PairDevice >= 1)
            devices[std::size_t(devices[i].PairDevice)].PairDevice = static_cast<std::int16_t>(i);
    }
    Tables::rebuildDeviceLists(devices, objects);
}

QByteArray lineConfigJson() {
    QJsonArray sensors;
    for (const Sensor& s : Sensors) {
        QJsonObject o;
        o.insert(QStringLiteral("family"), s.family == 0x10 ? QStringLiteral("DS18S20") : QStringLiteral("DS18B20"));
        o.insert(QStringLiteral("rom"), romOf(s).toHex());
        o.insert(QStringLiteral("temperature"), QJsonObject{{QStringLiteral("mean"), s.mean},
                                                            {QStringLiteral("amplitude"), s.amplitude},
                                                            {QStringLiteral("period"), s.periodS}});
        if (s.fault) {
            o.insert(QStringLiteral("fault"), QString::fromLatin1(s.fault));
            o.insert(QStringLiteral("fault_rate"), s.faultRate);
        }
        sensors.append(o);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("sensors"), sensors}}).toJson();
}

bool prepare(const Paths& paths, SettingsStore& store) {
    bool ok = QDir().mkpath(paths.folder);
    const bool firstRun = !QFileInfo::exists(DeviceSettingsFile::filePath(paths.folder));
    if (!QFileInfo::exists(paths.lineConfig))
        ok = writeFile(paths.lineConfig, lineConfigJson()) && ok;
    if (firstRun) {
        DeviceTable devices;
        ObjectTable objects;
        buildTables(paths.folder, devices, objects);
        ok = SaveDeviceSettings(paths.folder, devices, objects) && ok;

        Options o = Options::defaults(paths.folder);
        o.FastMode = true;
        o.UpdateInterval = 2;
        o.SaveLog = true;
        o.OnWhenStart = true;
        o.ShowSplashScrn = false;
        o.RdErrorSndEnabled = false;
        o.TrayIconObjectNum = 2;
        o.TrayIconObjectType = 1;
        o.setRoundTo(2);
        o.store(store);
        o.storeViewOptions(store);
        const QString settings = QStringLiteral("Settings");
        store.setValue(settings, QStringLiteral("WindState"), QStringLiteral("0"));
        store.setValue(settings, QStringLiteral("MainLeft"), QStringLiteral("600"));
        store.setValue(settings, QStringLiteral("MainTop"), QStringLiteral("600"));
        store.setValue(settings, QStringLiteral("MainWidth"), QStringLiteral("16500"));
        store.setValue(settings, QStringLiteral("MainHeight"), QStringLiteral("11000"));
        store.setValue(settings, QStringLiteral("PicDivider"), QStringLiteral("4200"));
    }
    // Whatever was changed in the demo's settings, it stays on its own simulated line.
    store.setValue(QStringLiteral("Options"), QStringLiteral("PortType"), QStringLiteral("100"));
    store.setValue(QStringLiteral("Options"), QStringLiteral("Port"), QString::number(Port));
    store.setValue(QStringLiteral("Options"), QStringLiteral("PortDevice"), paths.lineConfig);
    store.sync();
    qCInfo(lcApp) << "demo program folder:" << paths.folder;
    return ok;
}

} // namespace DemoHome
