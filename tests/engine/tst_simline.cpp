#include "SimLineFixture.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QtTest>

using onewire::Ds18x20;

namespace {
const QString BusError = QStringLiteral(" - Ошибка инициализации сети MicroLan");
}

class TestSimLine : public QObject {
    Q_OBJECT
private slots:
    void passes_data();
    void passes();
    void faults_data();
    void faults();
    void fastModeStuckSensor_data();
    void fastModeStuckSensor();
    void brokenLineLoggedOnce();
    void searchTwice();
    void limitsWrittenVerifiedCopied();
    void parasitePowerShown();
    void lineFromPortDevice();
};

void TestSimLine::passes_data() {
    QTest::addColumn<bool>("fast");
    QTest::newRow("sequential") << false;
    QTest::newRow("fast") << true;
}

void TestSimLine::passes() {
    QFETCH(bool, fast);
    SimLineFixture f;
    f.options.FastMode = fast;
    f.options.setRoundTo(4);
    const int a = f.addSensor(0x28, 21.3125);
    const int b = f.addSensor(0x10, -7.5);
    const int c = f.addSensor(0x28, 85.0);
    const int d = f.addSensor(0x10, 36.6);
    f.open();
    QCOMPARE(f.state.SessionHandle > 0, true);
    QVERIFY(f.messages.messages.isEmpty());
    f.cycle.startMonitoring();
    f.clock.advance(fast ? 750 : 4 * 750);
    QCOMPARE(f.passes, fast ? 1 : 0);
    // A first 85.0 after "no value" is read again a second later in sequential mode, and dropped in fast mode.
    f.clock.advance(fast ? 0 : 1000 + 750);
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 21.3125f);
    QCOMPARE(f.devices[std::size_t(b)].Temperature, -7.5f);
    QCOMPARE(f.devices[std::size_t(c)].Temperature, fast ? -500.0f : 85.0f);
    QCOMPARE(f.devices[std::size_t(d)].Temperature, 36.5f);
    QCOMPARE(f.view.cellText(a, 5), QStringLiteral("21.3125"));
    QCOMPARE(f.view.cellText(b, 5), QStringLiteral("-7.5000"));
    QVERIFY(f.services.events.isEmpty());
    QCOMPARE(f.view.lamps.count(LampColour::Red), 0);
    // The next pass after the wait reads the line again.
    f.withSensor(a, [](Ds18x20& s) { s.setTemperature(onewire::TemperatureProfile::constant(22.0)); });
    f.clock.advance(5000 + 4 * 750);
    QCOMPARE(f.passes, 2);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 22.0f);
}

Q_DECLARE_METATYPE(Ds18x20::Fault)

void TestSimLine::faults_data() {
    QTest::addColumn<bool>("fast");
    QTest::addColumn<Ds18x20::Fault>("fault");
    QTest::addColumn<float>("code");
    // Others on the line still answer the reset: the missing one's scratchpad reads as all ones.
    QTest::newRow("sequential absent") << false << Ds18x20::Fault::Absent << -502.0f;
    QTest::newRow("sequential crc") << false << Ds18x20::Fault::Crc << -502.0f;
    QTest::newRow("sequential busy") << false << Ds18x20::Fault::Busy << -501.0f;
    QTest::newRow("fast absent") << true << Ds18x20::Fault::Absent << -502.0f;
    QTest::newRow("fast crc") << true << Ds18x20::Fault::Crc << -502.0f;
}

void TestSimLine::faults() {
    QFETCH(bool, fast);
    QFETCH(Ds18x20::Fault, fault);
    QFETCH(float, code);
    SimLineFixture f;
    f.options.FastMode = fast;
    const int good = f.addSensor(0x10, 20.0);
    const int bad = f.addSensor(0x28, 19.0);
    f.withSensor(bad, [fault](Ds18x20& s) { s.setFault(fault, 1.0); });
    f.open();
    f.cycle.startMonitoring();
    f.clock.advance(2 * 750);
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.devices[std::size_t(good)].Temperature, 20.0f);
    QCOMPARE(f.devices[std::size_t(bad)].Temperature, code);
    QCOMPARE(f.view.lamps.count(LampColour::Red), 1);
    QVERIFY(f.services.events.isEmpty());
    f.withSensor(bad, [](Ds18x20& s) { s.setFault(Ds18x20::Fault::None, 0.0); });
    f.clock.advance(5000 + 2 * 750);
    QCOMPARE(f.passes, 2);
    QCOMPARE(f.devices[std::size_t(bad)].Temperature, 19.0f);
}

void TestSimLine::fastModeStuckSensor_data() {
    QTest::addColumn<int>("stuck"); // position of the sensor whose conversion never ends
    QTest::newRow("first") << 1;
    QTest::newRow("in the middle") << 3;
    QTest::newRow("last") << 5;
}

void TestSimLine::fastModeStuckSensor() {
    QFETCH(int, stuck);
    SimLineFixture f;
    f.options.FastMode = true;
    const QList<double> celsius{20.0, 21.5, 23.0, -4.5, 30.0};
    for (int i = 0; i < int(celsius.size()); ++i)
        f.addSensor(i % 2 ? 0x10 : 0x28, celsius[i]);
    f.withSensor(stuck, [](Ds18x20& s) { s.setFault(Ds18x20::Fault::Busy, 1.0); });
    f.open();
    f.cycle.startMonitoring();
    for (int pass = 1; pass <= 2; ++pass) {
        f.clock.advance(pass == 1 ? 750 : 5000 + 750);
        QCOMPARE(f.passes, pass);
        // The first test after the common conversion sees the whole line, so the first device takes the one
        // read error of the pass; after it the line is reset and every other healthy sensor reads its value.
        QCOMPARE(f.devices[1].Temperature, -502.0f);
        for (int d = 2; d <= int(celsius.size()); ++d) {
            if (d != stuck)
                QCOMPARE(f.devices[std::size_t(d)].Temperature, float(celsius[d - 1]));
        }
    }
    QVERIFY(f.services.events.isEmpty());
    // Repaired, the sensor converts again and the first device reads too.
    f.withSensor(stuck, [](Ds18x20& s) { s.setFault(Ds18x20::Fault::None, 0.0); });
    f.clock.advance(5000 + 750);
    f.clock.advance(5000 + 750);
    QCOMPARE(f.passes, 4);
    for (int d = 1; d <= int(celsius.size()); ++d)
        QCOMPARE(f.devices[std::size_t(d)].Temperature, float(celsius[d - 1]));
}

void TestSimLine::brokenLineLoggedOnce() {
    SimLineFixture f;
    const int a = f.addSensor(0x28, 20.0);
    const int b = f.addSensor(0x10, 21.0);
    f.open();
    f.line->setLineFault(onewire::SimulatedLine::LineFault::NoPresence);
    f.cycle.startMonitoring();
    f.clock.advance(5000 + 10);
    QCOMPARE(f.passes, 2);
    QCOMPARE(f.services.events, QStringList{BusError});
    QCOMPARE(f.devices[std::size_t(a)].Temperature, -503.0f);
    QCOMPARE(f.devices[std::size_t(b)].Temperature, -503.0f);
    f.line->setLineFault(onewire::SimulatedLine::LineFault::None);
    f.clock.advance(5000 + 2 * 750);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 20.0f);
    f.line->setLineFault(onewire::SimulatedLine::LineFault::NoPresence);
    f.clock.advance(5000 + 10);
    QCOMPARE(f.services.events, (QStringList{BusError, BusError}));
}

void TestSimLine::searchTwice() {
    SimLineFixture f;
    f.addSensor(0x28, 20.0);
    f.addSensor(0x10, 20.0);
    f.addDevice(0x28); // in the table, not on the line
    f.addSensor(0x28, 20.0, false);
    f.addSensor(0x10, 20.0, false);
    f.addSensor(0x28, 20.0, false);
    f.open();
    for (int round = 0; round < 2; ++round) {
        DeviceSearch::Result r;
        f.search.search(1, [&r](DeviceSearch::Result result) { r = result; });
        QCOMPARE(r.found, 5);
        QCOMPARE(r.added, round == 0 ? 3 : 0);
    }
    QCOMPARE(Tables::lastIndex(f.devices), 6);
    QCOMPARE(f.devices[4].Name.text(), QStringLiteral("Sensor 4"));
    QCOMPARE(f.devices[6].Name.text(), QStringLiteral("Sensor 6"));
    QCOMPARE(f.devices[4].family(), 0x10);
    QCOMPARE(f.devices[5].family(), 0x28);
}

void TestSimLine::limitsWrittenVerifiedCopied() {
    SimLineFixture f;
    const int a = f.addSensor(0x28, 20.0, true, 11);
    f.devices[std::size_t(a)].TempMax = 30.0f;
    f.devices[std::size_t(a)].TempMin = -10.0f;
    f.open();
    f.config.WriteSensorLimits(a);
    QVERIFY(f.messages.messages.isEmpty());
    std::array<std::uint8_t, 3> eeprom{};
    f.withSensor(a, [&eeprom](Ds18x20& s) { eeprom = s.eeprom(); });
    QCOMPARE(int(eeprom[0]), 30);
    QCOMPARE(int(eeprom[1]), 0xF6);
    QCOMPARE(int(eeprom[2]), 0x5F); // still 11 bits
    SensorConfig::Fields page;
    f.config.ReadSensorConfig(a, [&page](const SensorConfig::Fields& p) { page = p; });
    QCOMPARE(page.th, QStringLiteral("30"));
    QCOMPARE(page.tl, QStringLiteral("246"));
    QCOMPARE(page.resolution, QStringLiteral("11-bit"));
}

void TestSimLine::parasitePowerShown() {
    SimLineFixture f;
    const int a = f.addSensor(0x28, 20.0, true, 12, true);
    const int b = f.addSensor(0x10, 20.0);
    f.devices[std::size_t(a)].TempMax = 40.0f;
    f.devices[std::size_t(a)].TempMin = 5.0f;
    f.open();
    SensorConfig::Fields page;
    f.config.ReadSensorConfig(a, [&page](const SensorConfig::Fields& p) { page = p; });
    QCOMPARE(page.power, QStringLiteral("Паразитное"));
    f.config.ReadSensorConfig(b, [&page](const SensorConfig::Fields& p) { page = p; });
    QCOMPARE(page.power, QStringLiteral("Внешнее"));
    QCOMPARE(page.resolution, QStringLiteral("9-bit"));
    // A parasite-powered thermometer keeps its power through the copy to its EEPROM.
    f.config.WriteSensorLimits(a);
    QVERIFY(f.messages.messages.isEmpty());
    std::array<std::uint8_t, 3> eeprom{};
    int resets = -1;
    f.withSensor(a, [&](Ds18x20& s) {
        eeprom = s.eeprom();
        resets = s.powerOnResets();
    });
    QCOMPARE(int(eeprom[0]), 40);
    QCOMPARE(int(eeprom[1]), 5);
    QCOMPARE(resets, 0);
}

void TestSimLine::lineFromPortDevice() {
    // "PortDevice" names the simulated line's configuration; the session builds that line.
    SimLineFixture f;
    TempHome home;
    home.write(QStringLiteral("line.json"),
               R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "temperature": 21.5}]})");
    f.options.PortDevice = home.file(QStringLiteral("line.json"));
    f.open();
    QVERIFY(f.state.SessionHandle > 0);
    DeviceSearch::Result r;
    f.search.search(1, [&r](DeviceSearch::Result result) { r = result; });
    QCOMPARE(r.found, 1);
    QCOMPARE(f.devices[1].romHex(), QStringLiteral("28AC0F6A0300003F"));
    f.session.endSession();

    // A configuration that cannot be used leaves the port unavailable, and the start gives up in bounded time.
    home.write(QStringLiteral("bad.json"), R"({"sensors": [{"family": "DS18B99"}]})");
    f.options.PortDevice = home.file(QStringLiteral("bad.json"));
    f.session.Initializing();
    QCOMPARE(f.state.SessionHandle, 0);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Выбранный порт недоступен!")});
}

static TestRegistry::Register<TestSimLine> registration;
#include "tst_simline.moc"
