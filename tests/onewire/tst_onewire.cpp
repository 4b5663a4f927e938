#include "AdapterFactory.h"
#include "Crc8.h"
#include "LineRig.h"
#include "RomCode.h"
#include "RomSearch.h"
#include "Tmex.h"
#include "sim/SimulatedBusMaster.h"

#include <QtTest>

#include <set>

using namespace onewire;

namespace {

QByteArray bytesOf(std::span<const std::uint8_t> s) {
    return QByteArray(reinterpret_cast<const char*>(s.data()), static_cast<qsizetype>(s.size()));
}

// The search of the device search command: every ROM TMNext yields after a family set-up, kept only when
// the low seven bits of its family match.
QList<RomCode> searchFamily(TMHandle h, std::uint8_t family, Status* end = nullptr) {
    QList<RomCode> found;
    if (TMFamilySearchSetup(h, 0, family) != Status::Done)
        return found;
    Status st;
    int steps = 0;
    while ((st = TMNext(h, 0)) == Status::Done && ++steps < 1000) {
        std::array<std::int16_t, 9> buffer{};
        TMRom(h, 0, buffer);
        const RomCode rom = *RomCode::fromInt16(buffer);
        if (((rom.family() ^ family) & 0x7F) == 0)
            found.append(rom);
    }
    if (end)
        *end = st;
    return found;
}

QList<RomCode> searchAll(TMHandle h, Status* end = nullptr) {
    QList<RomCode> found;
    Status st;
    // Bounded, so that a search that never ends fails the test instead of hanging it.
    while ((st = TMNext(h, 0)) == Status::Done && found.size() < 1000) {
        std::array<std::int16_t, 9> buffer{};
        TMRom(h, 0, buffer);
        found.append(*RomCode::fromInt16(buffer));
    }
    if (end)
        *end = st;
    return found;
}

// Every adapter the facade offers, on the same simulated line.
QList<int> adapterTypes() {
    return {PortType::Simulated, PortType::DS9097U, PortType::DS9097E};
}

const char* adapterName(int type) {
    switch (type) {
    case PortType::Simulated:
        return "simulated";
    case PortType::DS9097U:
        return "DS9097U";
    default:
        return "DS9097E";
    }
}

// The level the strong pull-up calls answer with: a passive adapter has none.
Status pullupStatus(int portType) {
    return portType == PortType::DS9097E ? Status::NotSupported : Status::Done;
}

} // namespace

class TestOneWire : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void searchFindsEveryDevice_data();
    void searchFindsEveryDevice();
    void familySearch_data();
    void familySearch();

    void powerOnScratchpad_data();
    void powerOnScratchpad();
    void conversionTakesItsTime_data();
    void conversionTakesItsTime();
    void parasitePower_data();
    void parasitePower();
    void writeCopyRecall_data();
    void writeCopyRecall();

    void engineSequentialCycle_data();
    void engineSequentialCycle();
    void engineFastCycle_data();
    void engineFastCycle();
    void sensorFaults_data();
    void sensorFaults();
    void lineFaults_data();
    void lineFaults();

    void sessionsAndPorts();
    void sessionBelongsToItsThread();
    void romAndLevelCalls();
    void versions();
};

// The DS2480B emulators behind the DS9097U rows saw nothing a real chip would take otherwise than meant.
void TestOneWire::cleanup() {
    const QStringList faults = Ds2480bEmulator::takeFaultJournal();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestOneWire::searchFindsEveryDevice_data() {
    QTest::addColumn<int>("portType");
    QTest::addColumn<int>("count");
    for (int type : adapterTypes()) {
        const char* name = adapterName(type);
        for (int count : {1, 2, 7, 24})
            QTest::addRow("%s, %d devices", name, count) << type << count;
    }
}

void TestOneWire::searchFindsEveryDevice() {
    QFETCH(int, portType);
    QFETCH(int, count);
    std::vector<Ds18x20::Settings> sensors;
    QRandomGenerator random(count);
    std::set<RomCode> expected;
    for (int i = 0; i < count; ++i) {
        Ds18x20::Settings s;
        std::array<std::uint8_t, 6> serial{};
        for (auto& b : serial)
            b = static_cast<std::uint8_t>(random.bounded(256));
        // Include ROM bytes equal to the DS2480B's escape code.
        if (i == 1)
            serial[2] = 0xE3;
        s.rom = RomCode::withCrc(i % 3 == 0 ? Family::DS18S20 : Family::DS18B20, serial);
        expected.insert(s.rom);
        sensors.push_back(s);
    }
    AdapterRig rig(portType, makeLine(sensors));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    Status end = Status::Done;
    const QList<RomCode> first = searchAll(rig.handle(), &end);
    QCOMPARE(end, Status::SearchEnded);
    QCOMPARE(std::set<RomCode>(first.begin(), first.end()), expected);
    QCOMPARE(first.size(), count);
    // After the end the search starts over and finds the same devices in the same order.
    QCOMPARE(searchAll(rig.handle()), first);
}

void TestOneWire::familySearch_data() {
    QTest::addColumn<int>("portType");
    for (int type : adapterTypes())
        QTest::newRow(adapterName(type)) << type;
}

void TestOneWire::familySearch() {
    QFETCH(int, portType);
    std::vector<Ds18x20::Settings> sensors;
    for (int i = 0; i < 3; ++i) {
        sensors.push_back(thermometer(Family::DS18S20, i, 10));
        sensors.push_back(thermometer(Family::DS18B20, i, 20));
    }
    // A device the program does not read, of a family above both thermometers.
    Ds18x20::Settings other = thermometer(Family::DS18B20, 9, 0);
    other.rom = RomCode::withCrc(Family::DS2401, {1, 2, 3, 4, 5, 6});
    sensors.push_back(other);
    AdapterRig rig(portType, makeLine(sensors));
    QCOMPARE(rig.open(), TMSetupResult::Ready);

    QList<RomCode> s20 = searchFamily(rig.handle(), Family::DS18S20);
    QList<RomCode> b20 = searchFamily(rig.handle(), Family::DS18B20);
    QCOMPARE(s20.size(), 3);
    QCOMPARE(b20.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(s20.contains(romFor(Family::DS18S20, i)));
        QVERIFY(b20.contains(romFor(Family::DS18B20, i)));
    }
    // A second search of an unchanged line finds the same.
    QCOMPARE(searchFamily(rig.handle(), Family::DS18S20), s20);
    // A family with no device on the line yields only devices of higher families, which the caller drops.
    QVERIFY(searchFamily(rig.handle(), 0x22).isEmpty());
}

void TestOneWire::powerOnScratchpad_data() {
    QTest::addColumn<int>("portType");
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("expected");
    for (int type : adapterTypes()) {
        const char* name = adapterName(type);
        QTest::addRow("%s DS18B20", name) << type << int(Family::DS18B20) << QByteArray::fromHex("50054B467FFF0C101C");
        QTest::addRow("%s DS18S20", name) << type << int(Family::DS18S20) << QByteArray::fromHex("AA004B46FFFF0C1087");
    }
}

void TestOneWire::powerOnScratchpad() {
    QFETCH(int, portType);
    QFETCH(int, family);
    QFETCH(QByteArray, expected);
    AdapterRig rig(portType, makeLine({thermometer(static_cast<std::uint8_t>(family), 1, 21.0)}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    QByteArray pad;
    QCOMPARE(rig.readScratchpad(romFor(static_cast<std::uint8_t>(family), 1), &pad), Status::Done);
    QCOMPARE(pad.toHex(), expected.toHex());
}

void TestOneWire::conversionTakesItsTime_data() {
    QTest::addColumn<int>("portType");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("convertMs");
    QTest::addColumn<double>("expected");
    for (int type : adapterTypes()) {
        const char* name = adapterName(type);
        QTest::addRow("%s 9 bit", name) << type << 9 << 25.3 << 93.75 << 25.5;
        QTest::addRow("%s 10 bit", name) << type << 10 << 25.3 << 187.5 << 25.25;
        QTest::addRow("%s 11 bit", name) << type << 11 << -10.1 << 375.0 << -10.125;
        QTest::addRow("%s 12 bit", name) << type << 12 << 25.0625 << 750.0 << 25.0625;
        QTest::addRow("%s 12 bit below zero", name) << type << 12 << -0.0625 << 750.0 << -0.0625;
        QTest::addRow("%s above range", name) << type << 12 << 140.0 << 750.0 << 125.0;
    }
}

void TestOneWire::conversionTakesItsTime() {
    QFETCH(int, portType);
    QFETCH(int, resolution);
    QFETCH(double, celsius);
    QFETCH(double, convertMs);
    QFETCH(double, expected);
    Ds18x20::Settings s = thermometer(Family::DS18B20, 1, celsius);
    s.resolution = resolution;
    AdapterRig rig(portType, makeLine({s}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    std::array<std::int16_t, 9> rom = elementsOf(s.rom);
    QCOMPARE(TMRom(rig.handle(), 0, rom), Status::Done);
    QVERIFY(TMBlock(rig.handle(), Select::Match, QByteArray(1, '\x44')).ok());
    // Read slots give 0 while the conversion runs, 1 from the moment it is done.
    rig.advanceMs(convertMs - 0.01);
    QCOMPARE(TMTouchByte(rig.handle(), 0x01).value, 0);
    rig.advanceMs(0.01);
    QCOMPARE(TMTouchByte(rig.handle(), 0x01).value, 1);
    QCOMPARE(TMTouchByte(rig.handle(), 0xFF).value, 0xFF);
    QByteArray pad;
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
    QCOMPARE(decodeDs18b20(pad), expected);
    QCOMPARE(int(static_cast<std::uint8_t>(pad[4])), ((resolution - 9) << 5) | 0x1F);
}

void TestOneWire::parasitePower_data() {
    QTest::addColumn<int>("portType");
    QTest::addColumn<bool>("parasite");
    QTest::addColumn<QString>("pullup"); // "primed", "block", "none", "early", "polled"
    QTest::addColumn<double>("expected");
    for (int type : adapterTypes()) {
        const char* name = adapterName(type);
        // Without a strong pull-up on the adapter a parasite device never finishes a conversion.
        const double powered = type == PortType::DS9097E ? 85.0 : 31.5;
        QTest::addRow("%s parasite, pull-up primed", name) << type << true << QStringLiteral("primed") << powered;
        QTest::addRow("%s parasite, pull-up in block", name) << type << true << QStringLiteral("block") << powered;
        QTest::addRow("%s parasite, no pull-up", name) << type << true << QStringLiteral("none") << 85.0;
        QTest::addRow("%s parasite, pull-up ended early", name) << type << true << QStringLiteral("early") << 85.0;
        QTest::addRow("%s parasite, polled during conversion", name)
            << type << true << QStringLiteral("polled") << 85.0;
        QTest::addRow("%s external, no pull-up", name) << type << false << QStringLiteral("none") << 31.5;
        QTest::addRow("%s external, polled during conversion", name)
            << type << false << QStringLiteral("polled") << 31.5;
    }
}

void TestOneWire::parasitePower() {
    QFETCH(int, portType);
    QFETCH(bool, parasite);
    QFETCH(QString, pullup);
    QFETCH(double, expected);
    Ds18x20::Settings s = thermometer(Family::DS18B20, 3, 31.5);
    s.parasite = parasite;
    AdapterRig rig(portType, makeLine({s}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    const TMHandle h = rig.handle();
    std::array<std::int16_t, 9> rom = elementsOf(s.rom);
    TMRom(h, 0, rom);

    // Read Power Supply: a parasite device pulls the read slot low.
    QCOMPARE(TMBlock(h, Select::Match, QByteArray::fromHex("B401")).received.toHex(), parasite ? "b400" : "b401");

    if (pullup == QLatin1String("block")) {
        QVERIFY(TMBlock(h, Select::Match, QByteArray(1, '\x44'), true).ok());
        QCOMPARE(TMOneWireLevel(h, 0, 0, 0).level, portType == PortType::DS9097E ? 0 : 1);
    } else {
        QCOMPARE(TMAccess(h, 0), Status::Done);
        if (pullup != QLatin1String("none") && !(pullup == QLatin1String("polled") && !parasite))
            QCOMPARE(TMOneWireLevel(h, 1, 1, 2).status, pullupStatus(portType));
        QCOMPARE(TMTouchByte(h, 0x44).value, 0x44);
    }
    if (pullup == QLatin1String("polled")) {
        // A read slot ends the pull-up; a parasite device cannot pull the slot low, so it reads 1.
        rig.advanceMs(400);
        QCOMPARE(TMTouchByte(h, 0x01).value, parasite ? 1 : 0);
        rig.advanceMs(350);
    } else if (pullup == QLatin1String("early")) {
        rig.advanceMs(500);
        QCOMPARE(TMOneWireLevel(h, 1, 0, 0).status, Status::Done);
        rig.advanceMs(250);
    } else {
        rig.advanceMs(750);
        QCOMPARE(TMOneWireLevel(h, 1, 0, 0).status, Status::Done);
    }
    QCOMPARE(TMOneWireLevel(h, 0, 0, 0).level, 0);
    QByteArray pad;
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
    QCOMPARE(decodeDs18b20(pad), expected);
}

void TestOneWire::writeCopyRecall_data() {
    QTest::addColumn<int>("portType");
    QTest::addColumn<int>("family");
    for (int type : adapterTypes()) {
        const char* name = adapterName(type);
        QTest::addRow("%s DS18B20", name) << type << int(Family::DS18B20);
        QTest::addRow("%s DS18S20", name) << type << int(Family::DS18S20);
    }
}

void TestOneWire::writeCopyRecall() {
    QFETCH(int, portType);
    QFETCH(int, family);
    const auto fam = static_cast<std::uint8_t>(family);
    const bool b20 = fam == Family::DS18B20;
    Ds18x20::Settings s = thermometer(fam, 4, 20.0);
    AdapterRig rig(portType, makeLine({s}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    const TMHandle h = rig.handle();
    std::array<std::int16_t, 9> rom = elementsOf(s.rom);

    // As the sensor configuration writes limits: TH and TL only (a TL of -10 goes out as 0xF6).
    QCOMPARE(TMTouchReset(h), Status::Done);
    TMRom(h, 0, rom);
    QCOMPARE(TMAccess(h, 0), Status::Done);
    for (int b : {0x4E, 30, 0xF6})
        QCOMPARE(TMTouchByte(h, static_cast<std::int16_t>(b)).status, Status::Done);
    QByteArray pad;
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
    QCOMPARE(int(static_cast<std::uint8_t>(pad[2])), 30);
    QCOMPARE(int(static_cast<std::uint8_t>(pad[3])), 246);
    if (b20)
        QCOMPARE(int(static_cast<std::uint8_t>(pad[4])), 0x7F); // configuration untouched

    // A DS18B20 takes its configuration as the third byte: 9 bits.
    if (b20) {
        QVERIFY(TMBlock(h, Select::Match, QByteArray::fromHex("4E1EF61F")).ok());
        QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
        QCOMPARE(int(static_cast<std::uint8_t>(pad[4])), 0x1F);
    }

    // Copy to EEPROM takes 10 ms, read slots showing 0 until done.
    QVERIFY(TMBlock(h, Select::Match, QByteArray(1, '\x48')).ok());
    QCOMPARE(TMTouchByte(h, 0x01).value, 0);
    rig.advanceMs(10);
    QCOMPARE(TMTouchByte(h, 0x01).value, 1);

    // Scribble over the scratchpad, then recall the EEPROM.
    QVERIFY(TMBlock(h, Select::Match, QByteArray::fromHex(b20 ? "4E01027F" : "4E0102")).ok());
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
    QCOMPARE(int(static_cast<std::uint8_t>(pad[2])), 1);
    QCOMPARE(TMBlock(h, Select::Match, QByteArray::fromHex("B801")).received.toHex(), QByteArray("b801"));
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
    QCOMPARE(int(static_cast<std::uint8_t>(pad[2])), 30);
    QCOMPARE(int(static_cast<std::uint8_t>(pad[3])), 246);
    if (b20) {
        QCOMPARE(int(static_cast<std::uint8_t>(pad[4])), 0x1F);
        // The new resolution shortens the conversion to 93.75 ms.
        QVERIFY(TMBlock(h, Select::Match, QByteArray(1, '\x44')).ok());
        rig.advanceMs(93.75);
        QCOMPARE(TMTouchByte(h, 0x01).value, 1);
    }
}

void TestOneWire::engineSequentialCycle_data() {
    familySearch_data();
}

// The sequential pass as the measurement cycle runs it, call by call, on a line of both families.
void TestOneWire::engineSequentialCycle() {
    QFETCH(int, portType);
    std::vector<Ds18x20::Settings> sensors{thermometer(Family::DS18B20, 1, 21.5),
                                           thermometer(Family::DS18S20, 2, -5.5)};
    sensors[0].parasite = portType != PortType::DS9097E;
    AdapterRig rig(portType, makeLine(sensors));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    const TMHandle h = rig.handle();
    for (const auto& s : sensors) {
        std::array<std::int16_t, 9> rom = elementsOf(s.rom);
        rom[8] = 0;
        QCOMPARE(TMRom(h, 0, rom), Status::Done);
        QCOMPARE(TMAccess(h, 0), Status::Done);
        QCOMPARE(TMTouchByte(h, 0xB8).value, 0xB8);
        QCOMPARE(TMAccess(h, 0), Status::Done);
        QCOMPARE(TMOneWireLevel(h, 1, 1, 2).status, pullupStatus(portType));
        QCOMPARE(TMTouchByte(h, 0x44).value, 0x44);
        rig.advanceMs(750);
        QCOMPARE(TMTouchByte(h, 0x01).value, 1);
        QCOMPARE(TMAccess(h, 0), Status::Done);
        QCOMPARE(TMTouchByte(h, 0xBE).status, Status::Done);
        QByteArray pad;
        for (int i = 0; i < 9; ++i)
            pad.append(static_cast<char>(TMTouchByte(h, 0xFF).value));
        QCOMPARE(crcOf(pad), 0);
        QCOMPARE(TMOneWireLevel(h, 1, 0, 0).status, Status::Done);
        const double value = s.rom.family() == Family::DS18B20 ? decodeDs18b20(pad) : decodeDs18s20(pad);
        QCOMPARE(value, s.temperature.mean);
    }
}

void TestOneWire::engineFastCycle_data() {
    familySearch_data();
}

// The fast pass: one Skip ROM conversion with the pull-up primed, then each device read.
void TestOneWire::engineFastCycle() {
    QFETCH(int, portType);
    std::vector<Ds18x20::Settings> sensors;
    for (int i = 0; i < 4; ++i)
        sensors.push_back(thermometer(i % 2 ? Family::DS18S20 : Family::DS18B20, i, 10.0 + i));
    sensors[1].parasite = portType != PortType::DS9097E;
    AdapterRig rig(portType, makeLine(sensors));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    const TMHandle h = rig.handle();
    QCOMPARE(TMTouchReset(h), Status::Done);
    QCOMPARE(TMTouchByte(h, 0xCC).value, 0xCC);
    QCOMPARE(TMOneWireLevel(h, 1, 1, 2).status, pullupStatus(portType));
    QCOMPARE(TMTouchByte(h, 0x44).value, 0x44);
    rig.advanceMs(750);
    for (const auto& s : sensors) {
        std::array<std::int16_t, 9> rom = elementsOf(s.rom);
        TMRom(h, 0, rom);
        QCOMPARE(TMTouchByte(h, 0x01).value, 1);
        QByteArray pad;
        QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
        const double value = s.rom.family() == Family::DS18B20 ? decodeDs18b20(pad) : decodeDs18s20(pad);
        QCOMPARE(value, s.temperature.mean);
    }
    QCOMPARE(TMOneWireLevel(h, 1, 0, 0).status, Status::Done);
}

void TestOneWire::sensorFaults_data() {
    QTest::addColumn<int>("portType");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("alone");
    for (int type : adapterTypes()) {
        const char* name = adapterName(type);
        for (const char* fault : {"absent", "crc", "busy"}) {
            QTest::addRow("%s %s alone", name, fault) << type << QString::fromLatin1(fault) << true;
            QTest::addRow("%s %s among others", name, fault) << type << QString::fromLatin1(fault) << false;
        }
    }
}

void TestOneWire::sensorFaults() {
    QFETCH(int, portType);
    QFETCH(QString, fault);
    QFETCH(bool, alone);
    QByteArray json =
        R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "temperature": 21.5, "fault": ")" +
        fault.toLatin1() + R"("})";
    if (!alone)
        json += R"(, {"family": "DS18S20", "temperature": 3.0})";
    json += "]}";
    const RomCode rom = *RomCode::fromHex(QStringLiteral("28AC0F6A0300003F"));
    AdapterRig rig(portType, makeLine(json));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    const TMHandle h = rig.handle();
    std::array<std::int16_t, 9> e = elementsOf(rom);
    TMRom(h, 0, e);
    QByteArray pad;
    if (fault == QLatin1String("absent")) {
        // No presence of its own: alone on the line the access fails, among others the read is all ones.
        QCOMPARE(TMAccess(h, 0), alone ? Status::NoPresence : Status::Done);
        QCOMPARE(rig.readScratchpad(rom, &pad), alone ? Status::NoPresence : Status::CrcError);
        if (!alone)
            QCOMPARE(pad, QByteArray(9, '\xFF'));
        QVERIFY(!searchAll(h).contains(rom));
        return;
    }
    QVERIFY(TMBlock(h, Select::Match, QByteArray(1, '\x44')).ok());
    rig.advanceMs(750);
    if (fault == QLatin1String("busy")) {
        QCOMPARE(TMTouchByte(h, 0x01).value, 0);
        rig.advanceMs(60000);
        QCOMPARE(TMTouchByte(h, 0x01).value, 0);
        QCOMPARE(rig.readScratchpad(rom, &pad), Status::Done);
        QCOMPARE(decodeDs18b20(pad), 85.0);
        return;
    }
    QCOMPARE(rig.readScratchpad(rom, &pad), Status::CrcError);
    QByteArray good;
    rig.line().withDevice(rom, [&](SimulatedDevice& d) { good = bytesOf(dynamic_cast<Ds18x20&>(d).scratchpad()); });
    int differing = 0;
    for (int i = 0; i < 9; ++i)
        differing += pad[i] != good[i];
    QCOMPARE(differing, 1);
}

void TestOneWire::lineFaults_data() {
    QTest::addColumn<int>("portType");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<TMSetupResult>("setup");
    QTest::addColumn<Status>("reset");
    for (int type : adapterTypes()) {
        const char* name = adapterName(type);
        QTest::addRow("%s short circuit", name)
            << type << QStringLiteral("short_circuit") << TMSetupResult::ShortCircuit << Status::ShortCircuit;
        QTest::addRow("%s no presence", name)
            << type << QStringLiteral("no_presence") << TMSetupResult::Ready << Status::NoPresence;
    }
}

void TestOneWire::lineFaults() {
    QFETCH(int, portType);
    QFETCH(QString, fault);
    QFETCH(TMSetupResult, setup);
    QFETCH(Status, reset);
    TestLine t = makeLine(R"({"fault": ")" + fault.toLatin1() +
                          R"(", "sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F"}]})");
    AdapterRig rig(portType, t);
    QCOMPARE(rig.open(), setup);
    const TMHandle h = rig.handle();
    QCOMPARE(TMTouchReset(h), reset);
    std::array<std::int16_t, 9> e = elementsOf(*RomCode::fromHex(QStringLiteral("28AC0F6A0300003F")));
    TMRom(h, 0, e);
    QCOMPARE(TMAccess(h, 0), reset);
    Status end = Status::Done;
    QVERIFY(searchFamily(h, Family::DS18B20, &end).isEmpty());
    QCOMPARE(end, reset);
    // Repaired, the same session reads again.
    t.line->setLineFault(SimulatedLine::LineFault::None);
    QCOMPARE(TMTouchReset(h), Status::Done);
    QCOMPARE(searchFamily(h, Family::DS18B20).size(), 1);
}

void TestOneWire::sessionsAndPorts() {
    AdapterRig rig(PortType::Simulated, makeLine({thermometer(Family::DS18B20, 1, 20)}), 11);
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    // The port is taken: a second session gets 0, "port not available".
    const TMStartResult second = TMExtendedStartSession(11, PortType::Simulated);
    QCOMPARE(second.status, Status::PortNotAvailable);
    QCOMPARE(second.code(), 0);
    // Adapter types without a driver give -201.
    for (std::int16_t type : {7, 0}) {
        const TMStartResult r = TMExtendedStartSession(1, type);
        QCOMPARE(r.code(), TMCode::DriverNotFound);
    }
    // A serial port that does not exist is not available.
    const TMStartResult missing = TMExtendedStartSession(1, PortType::DS9097U, {QStringLiteral("/nonexistent/tty")});
    QCOMPARE(missing.code(), 0);

    // Closed, the session refuses bus calls but keeps its handle until it ends.
    QCOMPARE(TMClose(rig.handle()), Status::Done);
    QCOMPARE(TMTouchReset(rig.handle()), Status::NotOpen);
    QCOMPARE(TMSetup(rig.handle()), TMSetupResult::Failed);
    QCOMPARE(TMEndSession(rig.handle()), Status::Done);
    QCOMPARE(TMTouchReset(rig.handle()), Status::BadHandle);
    QCOMPARE(TMEndSession(rig.handle()), Status::BadHandle);
    // The port is free again, under a new handle.
    const TMStartResult again = TMExtendedStartSession(11, PortType::Simulated);
    QVERIFY(again.ok());
    QVERIFY(again.handle != rig.handle());
    QCOMPARE(TMEndSession(again.handle), Status::Done);
}

void TestOneWire::sessionBelongsToItsThread() {
    AdapterRig rig(PortType::Simulated, makeLine({thermometer(Family::DS18B20, 1, 20)}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("used from a thread other than its own")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ended from a thread other than its own")));
    Status fromOther = Status::Done;
    Status endFromOther = Status::Done;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        fromOther = TMTouchReset(rig.handle());
        endFromOther = TMEndSession(rig.handle());
    }));
    thread->start();
    QVERIFY(thread->wait(10000));
    QCOMPARE(fromOther, Status::WrongThread);
    QCOMPARE(endFromOther, Status::WrongThread);
    QCOMPARE(TMTouchReset(rig.handle()), Status::Done);
}

void TestOneWire::romAndLevelCalls() {
    AdapterRig rig(PortType::Simulated, makeLine({thermometer(Family::DS18S20, 1, 20)}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    const TMHandle h = rig.handle();
    std::array<std::int16_t, 9> buffer{};
    QCOMPARE(TMRom(h, 0, buffer), Status::NoPresence); // nothing found yet
    QCOMPARE(TMAccess(h, 0), Status::InvalidArgument); // nothing selected yet
    std::array<std::int16_t, 4> tooShort{1, 2, 3, 4};
    QCOMPARE(TMRom(h, 0, tooShort), Status::InvalidArgument);
    std::array<std::int16_t, 8> outOfRange{0x10, 300, 0, 0, 0, 0, 0, 0};
    QCOMPARE(TMRom(h, 0, outOfRange), Status::InvalidArgument);
    QCOMPARE(TMTouchByte(h, 256).status, Status::InvalidArgument);
    QCOMPARE(TMFamilySearchSetup(h, 0, -1), Status::InvalidArgument);

    QCOMPARE(TMNext(h, 0), Status::Done);
    buffer[0] = 0;
    QCOMPARE(TMRom(h, 0, buffer), Status::Done);
    QCOMPARE(*RomCode::fromInt16(buffer), romFor(Family::DS18S20, 1));
    QCOMPARE(buffer[8], 0);
    // The ROM read back selects the device.
    QCOMPARE(TMRom(h, 0, buffer), Status::Done);
    QCOMPARE(TMAccess(h, 0), Status::Done);

    QCOMPARE(TMOneWireLevel(h, 1, 1, 0).status, Status::Done);
    QCOMPARE(TMOneWireLevel(h, 0, 0, 0).level, 1);
    QCOMPARE(TMOneWireLevel(h, 1, 0, 0).level, 0);
    QCOMPARE(TMOneWireLevel(h, 1, 1, 1).status, Status::NotSupported);
    QCOMPARE(TMOneWireLevel(h, 1, 3, 0).status, Status::NotSupported);
    // Primed, the level changes only with the next byte.
    QCOMPARE(TMOneWireLevel(h, 1, 1, 2).level, 0);
    QCOMPARE(TMTouchByte(h, 0xFF).status, Status::Done);
    QCOMPARE(TMOneWireLevel(h, 0, 0, 0).level, 1);
    QVERIFY(rig.line().strongPullupActive());
    QCOMPARE(TMTouchReset(h), Status::Done);
    QVERIFY(!rig.line().strongPullupActive());
}

void TestOneWire::versions() {
    QVERIFY(Get_Version().contains(QStringLiteral(ORVALIS_VERSION)));
    QVERIFY(TMGetTypeVersion(PortType::DS9097U).ok());
    QVERIFY(TMGetTypeVersion(PortType::DS9097U).text.contains(QStringLiteral("DS2480B")));
    QVERIFY(TMGetTypeVersion(PortType::Simulated).ok());
    QVERIFY(TMGetTypeVersion(PortType::DS9097E).ok());
    QVERIFY(TMGetTypeVersion(PortType::DS9490).text.contains(QStringLiteral("DS2490")));
    QCOMPARE(TMGetTypeVersion(7).status, Status::NotAvailable);
    QVERIFY(TMGetTypeVersion(7).text.isEmpty());
}

QTEST_GUILESS_MAIN(TestOneWire)
#include "tst_onewire.moc"
