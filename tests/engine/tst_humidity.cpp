#include "ByteWriter.h"
#include "EngineFixture.h"
#include "HumidityTable.h"
#include "ObjectValues.h"
#include "SaturationPressure.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QFile>
#include <QtTest>

namespace {

const QString DamagedTable =
    QStringLiteral("Файл humid_e.dat поврежден. Измерение влажности психрометрическим методом невозможно.");

HumidityTable generatedTable() {
    HumidityTable t;
    t.setRecords(SaturationPressure::humidityTableContent());
    return t;
}

float pressureAt(const HumidityTable& t, int deciCelsius) {
    return t.entries()[static_cast<std::size_t>(deciCelsius - SaturationPressure::FirstDeciCelsius + 1)].pressure;
}

} // namespace

class TestHumidity : public QObject {
    Q_OBJECT
private slots:
    void publishedPressures_data();
    void publishedPressures();
    void tableLayoutAndBundledCopy();
    void loadTable_data();
    void loadTable();
    void psychrometric_data();
    void psychrometric();
    void deviceHumidityCells();
    void deviceHumidityTray();
    void objectTemperature();
    void objectHumidity();
    void objectWithoutDevicesKeepsValues();
    void objectTray();
};

void TestHumidity::publishedPressures_data() {
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("hPa");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("triple point") << 0.01 << 6.1166 << 0.00005;
    QTest::newRow("20") << 20.0 << 23.392 << 0.0005;
    QTest::newRow("30") << 30.0 << 42.469 << 0.0005;
    QTest::newRow("100") << 100.0 << 1014.18 << 0.005;
}

void TestHumidity::publishedPressures() {
    QFETCH(double, celsius);
    QFETCH(double, hPa);
    QFETCH(double, tolerance);
    QVERIFY2(std::abs(SaturationPressure::overWaterHpa(celsius) - hPa) <= tolerance,
             qPrintable(QString::number(SaturationPressure::overWaterHpa(celsius), 'f', 5)));
    const HumidityTable t = generatedTable();
    const int deci = static_cast<int>(std::lround(celsius * 10));
    if (deci * 10 == static_cast<int>(std::lround(celsius * 100)))
        QVERIFY(std::abs(pressureAt(t, deci) - hPa) <= tolerance + 1e-4 * hPa * 0.01);
}

void TestHumidity::tableLayoutAndBundledCopy() {
    const QByteArray content = SaturationPressure::humidityTableContent();
    QCOMPARE(content.size(), 1801 * 8);
    const HumidityTable t = generatedTable();
    QCOMPARE(t.entries().size(), std::size_t(1802));
    QCOMPARE(t.entries()[0].temperature, 0.0f);
    QCOMPARE(t.entries()[1].temperature, -55.0f);
    QCOMPARE(t.entries()[1801].temperature, 125.0f);
    QCOMPARE(t.entries()[551].temperature, 0.0f);
    // The two equations meet at the triple point: no step in the table where they change over.
    QVERIFY(std::abs(SaturationPressure::murphyKoopHpa(0.01) - SaturationPressure::wagnerPrussHpa(0.01)) < 1e-4);
    for (std::size_t i = 2; i < t.entries().size(); ++i)
        QVERIFY(t.entries()[i].pressure > t.entries()[i - 1].pressure);
    // The programs carry the same table and install it into the program folder.
    QFile bundled(QStringLiteral(":/bundled/humid_e.dat"));
    QVERIFY(bundled.open(QIODevice::ReadOnly));
    QCOMPARE(bundled.readAll(), content);
}

void TestHumidity::loadTable_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("entries");
    QTest::newRow("missing") << -1 << 1;
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("half a record rounds to none") << 4 << 1;
    QTest::newRow("one and a half round to two") << 12 << 3;
    QTest::newRow("two and a half round to two") << 20 << 3;
    QTest::newRow("whole") << 1801 * 8 << 1802;
}

void TestHumidity::loadTable() {
    QFETCH(int, bytes);
    QFETCH(int, entries);
    TempHome home;
    const QString path = home.file(QStringLiteral("humid_e.dat"));
    if (bytes >= 0)
        QVERIFY(home.write(QStringLiteral("humid_e.dat"), SaturationPressure::humidityTableContent().left(bytes)));
    RecordingMessages messages;
    HumidityTable t;
    LoadHumidityTable(t, path, messages);
    QCOMPARE(t.entries().size(), std::size_t(entries));
    if (entries == 1) {
        QCOMPARE(messages.texts(), QStringList{DamagedTable});
        QCOMPARE(messages.messages.first().icon, MessageIcon::Warning);
    } else {
        QVERIFY(messages.messages.isEmpty());
    }
    if (bytes == 12) {
        // A last partial record is padded with zeros.
        QCOMPARE(t.entries()[1].temperature, -55.0f);
        QCOMPARE(t.entries()[2].temperature, -54.9f);
        QCOMPARE(t.entries()[2].pressure, 0.0f);
    }
    // A missing table is not replaced by an empty file, which would stop the bundled one from being installed.
    QCOMPARE(QFile::exists(path), bytes >= 0);
}

void TestHumidity::psychrometric_data() {
    QTest::addColumn<float>("wet");
    QTest::addColumn<float>("dry");
    QTest::addColumn<double>("expected");
    QTest::newRow("equal temperatures") << 20.0f << 20.0f << 100.0;
    QTest::newRow("equal below zero") << -12.3f << -12.3f << 100.0;
    QTest::newRow("15 wet, 20 dry") << 15.0f << 20.0f << 60.3;
    QTest::newRow("wet above dry") << 21.0f << 20.0f << -502.0;
    QTest::newRow("below 0 %") << -5.0f << 2.0f << -502.0;
    QTest::newRow("wet holds a code") << -503.0f << 20.0f << -500.0;
    QTest::newRow("dry holds no value") << 15.0f << -500.0f << -500.0;
    QTest::newRow("dry beyond the table") << 15.0f << 125.1f << -500.0;
    QTest::newRow("wet at index 0: pressure 0") << -55.1f << 20.0f << -502.0;
    QTest::newRow("wet below the table") << -55.2f << 20.0f << -500.0;
    QTest::newRow("dry at index 0: pressure 0") << -60.0f << -55.1f << -500.0;
}

void TestHumidity::psychrometric() {
    QFETCH(float, wet);
    QFETCH(float, dry);
    QFETCH(double, expected);
    const HumidityTable t = generatedTable();
    QCOMPARE(PsychrometricHumidity(t, wet, dry), expected);
    QCOMPARE(PsychrometricHumidity(HumidityTable(), wet, dry), expected == -502.0 || expected > 0 ? -500.0 : expected);
}

namespace {

// Dry device 1, wet device 2 paired with it, in object 2; device 3 dry in object 2 as well.
struct PsychroFixture : EngineFixture {
    PsychroFixture() {
        humidity = generatedTable();
        object = addObject();
        dry = addDevice(0x28, object);
        wet = addDevice(0x28, object);
        other = addDevice(0x10, object);
        devices[std::size_t(wet)].IsWet = true;
        devices[std::size_t(wet)].PairDevice = static_cast<std::int16_t>(dry);
        finishTables();
    }
    DeviceRecord& dev(int i) { return devices[static_cast<std::size_t>(i)]; }
    int object, dry, wet, other;
};

} // namespace

void TestHumidity::deviceHumidityCells() {
    PsychroFixture f;
    f.dev(f.dry).Temperature = 20.0f;
    f.dev(f.wet).Temperature = 15.0f;
    UpdateDeviceHumidity(f.context);
    QCOMPARE(f.dev(f.wet).Humidity, 60.3f);
    QCOMPARE(f.view.cellText(f.wet, 8), QStringLiteral("60.3"));
    QCOMPARE(f.view.cellText(f.dry, 8), QString());
    QCOMPARE(f.services.calls, QStringList{QStringLiteral("DeviceHum 2")});
    QCOMPARE(f.view.redraw, (QList<bool>{false, true}));

    // Unchanged: the alarm is not asked again.
    f.services.calls.clear();
    UpdateDeviceHumidity(f.context);
    QVERIFY(f.services.calls.isEmpty());

    // The partner holds a code: no value, shown as "Error".
    f.dev(f.dry).Temperature = -503.0f;
    UpdateDeviceHumidity(f.context);
    QCOMPARE(f.dev(f.wet).Humidity, -500.0f);
    QCOMPARE(f.view.cellText(f.wet, 8), QStringLiteral("Error"));

    // Out of 0..100 %: -502, shown as "Error" as well.
    f.dev(f.dry).Temperature = 14.0f;
    UpdateDeviceHumidity(f.context);
    QCOMPARE(f.dev(f.wet).Humidity, -502.0f);
    QCOMPARE(f.view.cellText(f.wet, 8), QStringLiteral("Error"));

    // No partner: "No Pair" and the value stays.
    f.dev(f.wet).PairDevice = 0;
    f.services.calls.clear();
    UpdateDeviceHumidity(f.context);
    QCOMPARE(f.view.cellText(f.wet, 8), QStringLiteral("No Pair"));
    QCOMPARE(f.dev(f.wet).Humidity, -502.0f);
    QVERIFY(f.services.calls.isEmpty());
}

void TestHumidity::deviceHumidityTray() {
    PsychroFixture f;
    f.options.TrayIconEnabled = true;
    f.options.TrayIconObjectType = 1;
    f.options.TrayIconCharacter = 1;
    f.options.TrayIconObjectNum = static_cast<std::int16_t>(f.wet);
    f.dev(f.dry).Temperature = 20.0f;
    f.dev(f.wet).Temperature = 15.0f;
    UpdateDeviceHumidity(f.context);
    QCOMPARE(f.view.trayUpdates, 1);
    UpdateDeviceHumidity(f.context);
    QCOMPARE(f.view.trayUpdates, 1);
    QVERIFY(f.view.trayIcons.isEmpty());
    // The tray set to a device that is not wet shows the error picture.
    f.options.TrayIconObjectNum = static_cast<std::int16_t>(f.dry);
    UpdateDeviceHumidity(f.context);
    QCOMPARE(f.view.trayIcons, QStringList{QStringLiteral("SensorError|Orvalis: Ошибка")});
}

void TestHumidity::objectTemperature() {
    PsychroFixture f;
    ObjectRecord& o = f.objects[std::size_t(f.object)];
    const int row = o.GridRow;
    f.dev(f.dry).Temperature = 20.0f;
    f.dev(f.wet).Temperature = 15.0f; // wet: not in the temperature average
    f.dev(f.other).Temperature = 21.5f;
    o.TempSource = 0;
    o.HumSource = -1;
    f.options.setRoundTo(2);
    UpdateObjectValues(f.context);
    QCOMPARE(o.Temperature, 20.75f);
    QCOMPARE(f.view.cellText(row, 5), QStringLiteral("20.75"));
    QVERIFY(f.services.calls.contains(QStringLiteral("ObjectTemp 2")));

    // A device holding a code and a disabled one are skipped.
    f.dev(f.other).Temperature = -502.0f;
    UpdateObjectValues(f.context);
    QCOMPARE(o.Temperature, 20.0f);
    f.dev(f.dry).Enabled = false;
    UpdateObjectValues(f.context);
    QCOMPARE(o.Temperature, -500.0f);
    QCOMPARE(f.view.cellText(row, 5), QString());

    // One device as the source: its plain float text, not the number format.
    f.dev(f.dry).Temperature = 20.0625f;
    o.TempSource = static_cast<std::int16_t>(f.dry);
    UpdateObjectValues(f.context);
    QCOMPARE(o.Temperature, 20.0625f);
    QCOMPARE(f.view.cellText(row, 5), QStringLiteral("20.0625"));
    f.dev(f.dry).Temperature = -503.0f;
    UpdateObjectValues(f.context);
    QCOMPARE(o.Temperature, -503.0f);
    QCOMPARE(f.view.cellText(row, 5), QString());

    // Not shown.
    o.TempSource = -1;
    f.services.calls.clear();
    UpdateObjectValues(f.context);
    QCOMPARE(o.Temperature, -500.0f);
    QCOMPARE(f.view.cellText(row, 5), QString());
    QCOMPARE(f.services.calls, QStringList{QStringLiteral("ObjectTemp 2")});
}

void TestHumidity::objectHumidity() {
    PsychroFixture f;
    ObjectRecord& o = f.objects[std::size_t(f.object)];
    const int row = o.GridRow;
    o.TempSource = -1;
    o.HumSource = 0;
    f.dev(f.wet).Humidity = 60.3f;
    f.dev(f.dry).Humidity = 10.0f; // not wet: not in the humidity average
    UpdateObjectValues(f.context);
    QCOMPARE(o.Humidity, 60.3f);
    QCOMPARE(f.view.cellText(row, 8), QStringLiteral("60.3"));
    QVERIFY(f.services.calls.contains(QStringLiteral("ObjectHum 2")));
    o.HumSource = static_cast<std::int16_t>(f.wet);
    f.dev(f.wet).Humidity = 55.0f;
    UpdateObjectValues(f.context);
    QCOMPARE(f.view.cellText(row, 8), QStringLiteral("55.0"));
    f.dev(f.wet).Humidity = -502.0f;
    UpdateObjectValues(f.context);
    QCOMPARE(o.Humidity, -502.0f);
    QCOMPARE(f.view.cellText(row, 8), QString());
    o.HumSource = 0;
    UpdateObjectValues(f.context);
    QCOMPARE(o.Humidity, -500.0f);
    QCOMPARE(f.view.cellText(row, 8), QString());
}

void TestHumidity::objectWithoutDevicesKeepsValues() {
    EngineFixture f;
    const int o = f.addObject();
    f.finishTables();
    ObjectRecord& obj = f.objects[std::size_t(o)];
    obj.Temperature = 12.5f;
    obj.Humidity = 40.0f;
    f.view.setCellText(obj.GridRow, 5, QStringLiteral("12.5"));
    UpdateObjectValues(f.context);
    QCOMPARE(obj.Temperature, 12.5f);
    QCOMPARE(obj.Humidity, 40.0f);
    QCOMPARE(f.view.cellText(obj.GridRow, 5), QString());
    QCOMPARE(f.view.cellText(obj.GridRow, 8), QString());
    QVERIFY(f.services.calls.isEmpty());
}

void TestHumidity::objectTray() {
    PsychroFixture f;
    ObjectRecord& o = f.objects[std::size_t(f.object)];
    f.options.TrayIconEnabled = true;
    f.options.TrayIconObjectType = 0;
    f.options.TrayIconObjectNum = static_cast<std::int16_t>(f.object);
    o.TempSource = 0;
    f.dev(f.dry).Temperature = 20.0f;
    UpdateObjectValues(f.context);
    QCOMPARE(f.view.trayUpdates, 1);
    UpdateObjectValues(f.context);
    QCOMPARE(f.view.trayUpdates, 1);
    QVERIFY(f.view.trayIcons.isEmpty());
    // Shown quantity not shown by the object: the error picture.
    f.options.TrayIconCharacter = 1;
    o.HumSource = -1;
    o.Humidity = 30.0f;
    UpdateObjectValues(f.context); // humidity changes to -500 once
    QCOMPARE(f.view.trayUpdates, 2);
    QVERIFY(f.view.trayIcons.isEmpty());
    UpdateObjectValues(f.context);
    QCOMPARE(f.view.trayIcons, QStringList{QStringLiteral("SensorError|Orvalis: Ошибка")});
}

static TestRegistry::Register<TestHumidity> registration;
#include "tst_humidity.moc"
