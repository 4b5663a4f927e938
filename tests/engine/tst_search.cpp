#include "CycleFixture.h"
#include "DeviceSearch.h"
#include "SensorConfig.h"
#include "SeriesColour.h"
#include "TestRegistry.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
const QString WriteError = QStringLiteral("Ошибка записи блокнотной памяти!");

struct SearchFixture : CycleFixture {
    SearchFixture()
        : search(context, bus)
        , config(context, bus) {}
    DeviceSearch::Result runSearch(int object) {
        DeviceSearch::Result result;
        search.search(object, [&result](DeviceSearch::Result r) { result = r; });
        return result;
    }
    SensorConfig::Fields read(int device) {
        SensorConfig::Fields fields;
        config.ReadSensorConfig(device, [&fields](const SensorConfig::Fields& f) { fields = f; });
        return fields;
    }
    DeviceSearch search;
    SensorConfig config;
};

} // namespace

class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void searchTwice();
    void emptyLineReport();
    void seriesColourRange();
    void readConfig();
    void readConfigFailures();
    void writeLimits_data();
    void writeLimits();
    void writeLimitsFailedVerificationSkipsCopy();
};

void TestSearch::searchTwice() {
    SearchFixture f;
    // Three devices in the table, two of them on the line; two new thermometers and a switch on the line.
    f.addSensor(0x28, 20.0f);
    f.addSensor(0x10, 20.0f);
    f.addDevice(0x28);
    f.driver.addSensor(0x28, 21.0f);
    f.driver.addSensor(0x10, 22.0f);
    f.driver.addSensor(0x12, 0.0f);
    const int target = f.addObject();
    f.open();

    const DeviceSearch::Result first = f.runSearch(target);
    QCOMPARE(first.found, 4);
    QCOMPARE(first.added, 2);
    QCOMPARE(Tables::lastIndex(f.devices), 5);
    QCOMPARE(f.devices[4].Name.text(), QStringLiteral("Sensor 4"));
    QCOMPARE(f.devices[5].Name.text(), QStringLiteral("Sensor 5"));
    // The 0x10 family is searched first.
    QCOMPARE(f.devices[4].family(), 0x10);
    QCOMPARE(f.devices[5].family(), 0x28);
    QCOMPARE(f.devices[4].ObjectIndex, target);
    QVERIFY(std::equal(f.driver.sensors[3].rom.begin(), f.driver.sensors[3].rom.end(), f.devices[4].Rom.begin()));
    // Everything else comes from the template.
    QCOMPARE(f.devices[4].Enabled, f.devices[0].Enabled);
    QCOMPARE(f.devices[4].TempMax, f.devices[0].TempMax);

    const DeviceSearch::Result second = f.runSearch(1);
    QCOMPARE(second.found, 4);
    QCOMPARE(second.added, 0);
    QCOMPARE(Tables::lastIndex(f.devices), 5);
    const DeviceSearch::Report report = DeviceSearch::report(second);
    QCOMPARE(report.caption, QStringLiteral("Результаты поиска устройств:"));
    QCOMPARE(report.text, QStringLiteral("Всего найдено: 4\r\nДобавлено: 0"));
    QCOMPARE(report.icon, MessageIcon::Information);
}

void TestSearch::emptyLineReport() {
    SearchFixture f;
    f.driver.addSensor(0x28, 20.0f);
    f.open();
    f.driver.noPresence = true;
    const DeviceSearch::Result r = f.runSearch(1);
    QCOMPARE(r.found, 0);
    const DeviceSearch::Report report = DeviceSearch::report(r);
    QCOMPARE(report.text, QStringLiteral("Устройства Microlan отсутствуют!\r\nВозможен обрыв или замыкание на линии!"));
    QCOMPARE(report.icon, MessageIcon::Error);
}

void TestSearch::seriesColourRange() {
    QRandomGenerator random(42);
    for (int i = 0; i < 2000; ++i) {
        const std::int32_t c = RandomSeriesColour(random);
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        QVERIFY(r >= 50 && r < 200);
        QVERIFY(g >= 100 && g < 250);
        QVERIFY(b >= 100 && b < 250);
        QCOMPARE(c >> 24, 0);
    }
}

void TestSearch::readConfig() {
    SearchFixture f;
    const int b20 = f.addSensor(0x28, 20.0f);
    const int s20 = f.addSensor(0x10, 20.0f);
    f.sensorOf(b20).th = 30;
    f.sensorOf(b20).tl = 0xF6;
    f.sensorOf(s20).parasite = true;
    f.open();

    SensorConfig::Fields page = f.read(b20);
    QCOMPARE(page.th, QStringLiteral("30"));
    QCOMPARE(page.tl, QStringLiteral("246"));
    QCOMPARE(page.resolution, QStringLiteral("12-bit"));
    QVERIFY(!page.resolutionEnabled.has_value());
    QCOMPARE(page.power, QStringLiteral("Внешнее"));
    f.sensorOf(b20).config = 0x3F;
    QCOMPARE(f.read(b20).resolution, QStringLiteral("10-bit"));
    f.sensorOf(b20).config = 0x00;
    QVERIFY(!f.read(b20).resolution.has_value());

    page = f.read(s20);
    QCOMPARE(page.resolution, QStringLiteral("9-bit"));
    QCOMPARE(page.resolutionEnabled, false);
    QCOMPARE(page.power, QStringLiteral("Паразитное"));

    // While monitoring, nothing is read from the line.
    f.state.MonitoringOn = true;
    f.driver.touched.clear();
    page = f.read(b20);
    QCOMPARE(page.th, QStringLiteral("- - - - -"));
    QCOMPARE(page.resolution, QStringLiteral("- - - - -"));
    QCOMPARE(page.resolutionEnabled, false);
    QVERIFY(f.driver.touched.isEmpty());
}

void TestSearch::readConfigFailures() {
    SearchFixture f;
    const int a = f.addSensor(0x28, 20.0f);
    f.open();
    f.sensorOf(a).fault = FakeDriver::Fault::Crc;
    SensorConfig::Fields page = f.read(a);
    QCOMPARE(page.th, QStringLiteral("Ошибка чтения"));
    QCOMPARE(page.tl, QStringLiteral("Ошибка чтения"));
    QCOMPARE(page.power, QStringLiteral("Ошибка чтения"));
    QVERIFY(!page.resolution.has_value());
    // Nine zero bytes pass the CRC but are a line held low, not alarm registers of 0.
    f.sensorOf(a).fault = FakeDriver::Fault::Dead;
    page = f.read(a);
    QCOMPARE(page.th, QStringLiteral("Ошибка чтения"));
    QCOMPARE(page.power, QStringLiteral("Ошибка чтения"));
    f.sensorOf(a).fault = FakeDriver::Fault::None;
    f.driver.noPresence = true;
    QCOMPARE(f.read(a).th, QStringLiteral("Ошибка чтения"));
    // A line with others on it but not this device: the page keeps what it showed.
    f.driver.noPresence = false;
    f.driver.addSensor(0x10, 1.0f);
    f.sensorOf(a).fault = FakeDriver::Fault::Absent;
    page = f.read(a);
    QVERIFY(!page.th.has_value() && !page.power.has_value());
}

void TestSearch::writeLimits_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<float>("tempMax");
    QTest::addColumn<float>("tempMin");
    QTest::addColumn<int>("th");
    QTest::addColumn<int>("tl");
    QTest::newRow("DS18B20, TL -10") << 0x28 << 30.0f << -10.0f << 30 << 0xF6;
    QTest::newRow("DS18B20, halves to even") << 0x28 << 30.5f << -10.5f << 30 << 246;
    QTest::newRow("DS18S20") << 0x10 << 45.6f << 2.4f << 46 << 2;
}

void TestSearch::writeLimits() {
    QFETCH(int, family);
    QFETCH(float, tempMax);
    QFETCH(float, tempMin);
    QFETCH(int, th);
    QFETCH(int, tl);
    SearchFixture f;
    const int a = f.addSensor(family, 20.0f);
    // A DS18B20 set to 10 bits keeps its resolution.
    f.sensorOf(a).config = f.sensorOf(a).eepromConfig = family == 0x28 ? 0x3F : 0xFF;
    f.devices[std::size_t(a)].TempMax = tempMax;
    f.devices[std::size_t(a)].TempMin = tempMin;
    f.open();
    bool done = false;
    f.config.WriteSensorLimits(a, [&done] { done = true; });
    QVERIFY(done);
    QVERIFY(f.messages.messages.isEmpty());
    const FakeDriver::Sensor& s = f.sensorOf(a);
    QCOMPARE(int(s.th), th);
    QCOMPARE(int(s.tl), tl);
    QCOMPARE(s.copies, 1);
    QCOMPARE(int(s.eepromTh), th);
    QCOMPARE(int(s.eepromTl), tl);
    const int write = int(f.driver.touched.indexOf(0x4E));
    QVERIFY(write >= 0);
    if (family == 0x28) {
        QCOMPARE(f.driver.touched.mid(write, 4), (QList<std::int16_t>{0x4E, std::int16_t(th), std::int16_t(tl), 0x3F}));
        QCOMPARE(s.eepromConfig, 0x3F);
        QCOMPARE(f.read(a).resolution, QStringLiteral("10-bit"));
    } else {
        QCOMPARE(f.driver.touched.mid(write, 4), (QList<std::int16_t>{0x4E, std::int16_t(th), std::int16_t(tl), 0xBE}));
    }
    QCOMPARE(f.read(a).tl, QString::number(tl));
    // The copy waits 50 ms on the bus thread.
    QCOMPARE(f.clock.sleptMs, 50);
}

void TestSearch::writeLimitsFailedVerificationSkipsCopy() {
    SearchFixture f;
    const int a = f.addSensor(0x10, 20.0f);
    const int b = f.addSensor(0x28, 20.0f);
    f.devices[std::size_t(a)].TempMax = 300.0f; // beyond what the register holds
    f.open();
    f.config.WriteSensorLimits(a);
    QCOMPARE(f.messages.texts(), QStringList{WriteError});
    QCOMPARE(f.messages.messages.first().icon, MessageIcon::Error);
    QCOMPARE(f.sensorOf(a).copies, 0);

    // A damaged read: nothing is copied, and a DS18B20 whose configuration cannot be read is not written at all.
    f.messages.messages.clear();
    f.sensorOf(b).fault = FakeDriver::Fault::Crc;
    f.driver.touched.clear();
    f.config.WriteSensorLimits(b);
    QCOMPARE(f.messages.texts(), QStringList{WriteError});
    QCOMPARE(f.sensorOf(b).copies, 0);
    QVERIFY(!f.driver.touched.contains(0x4E));

    // A DS18S20 whose line reads as all zeros: limits of 0 are not taken as verified, and nothing is copied.
    const int c = f.addSensor(0x10, 20.0f);
    f.finishTables();
    f.devices[std::size_t(c)].TempMax = 0.0f;
    f.devices[std::size_t(c)].TempMin = 0.0f;
    f.sensorOf(c).fault = FakeDriver::Fault::Dead;
    f.messages.messages.clear();
    f.config.WriteSensorLimits(c);
    QCOMPARE(f.messages.texts(), QStringList{WriteError});
    QCOMPARE(f.sensorOf(c).copies, 0);

    // No presence: nothing happens and nothing is said.
    f.messages.messages.clear();
    f.driver.noPresence = true;
    f.config.WriteSensorLimits(b);
    QVERIFY(f.messages.messages.isEmpty());
}

static TestRegistry::Register<TestSearch> registration;
#include "tst_search.moc"
