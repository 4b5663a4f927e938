#include "Crc8.h"
#include "LineRig.h"
#include "PortType.h"
#include "RomCode.h"
#include "Tmex.h"

#include <QtTest>

using namespace onewire;

namespace {

int countDevices(TMHandle h) {
    int n = 0;
    while (TMNext(h, 0) == Status::Done && n < 1000)
        ++n;
    return n;
}

// A thermometer that counts the slots it is asked to drive.
class CountedThermometer : public Ds18x20 {
public:
    using Ds18x20::Ds18x20;
    bool slotDrive(const LineContext& ctx) override {
        ++driven;
        return Ds18x20::slotDrive(ctx);
    }
    int driven = 0;
};

// The master side of a bare line, bit by bit, least significant bit first.
void writeByte(SimulatedLine& line, std::uint8_t byte, bool pullupAfter = false) {
    for (int i = 0; i < 8; ++i)
        line.touchBit(((byte >> i) & 1) != 0, pullupAfter && i == 7);
}

std::uint8_t readByte(SimulatedLine& line) {
    std::uint8_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<std::uint8_t>(line.touchBit(true) ? 1u << i : 0u);
    return value;
}

void matchRom(SimulatedLine& line, const RomCode& rom) {
    QCOMPARE(line.reset(), Status::Done);
    writeByte(line, 0x55);
    for (int i = 0; i < 64; ++i)
        line.touchBit(rom.bit(i));
}

QByteArray readPad(SimulatedLine& line, const RomCode& rom) {
    matchRom(line, rom);
    writeByte(line, Ds18x20::ReadScratchpad);
    QByteArray pad;
    for (int i = 0; i < 9; ++i)
        pad.append(char(readByte(line)));
    return pad;
}

} // namespace

// The pieces under the simulated line: CRC and ROM codes, the line configuration, and the thermometer
// details that need no particular adapter.
class TestSimulatedLine : public QObject {
    Q_OBJECT
private slots:
    void crcVectors_data();
    void crcVectors();
    void romCodeText();
    void ds18s20CountRemain_data();
    void ds18s20CountRemain();
    void sineTemperature();
    void faultRateIsPerRead();
    void lineConfigExample();
    void lineConfigErrors_data();
    void lineConfigErrors();
    void defaultLine();
    void matchRomLeavesOthersOut();
    void leftOutConversion_data();
    void leftOutConversion();
};

void TestSimulatedLine::crcVectors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    QTest::newRow("rom of the example line") << QByteArray::fromHex("28AC0F6A030000") << 0x3F;
    QTest::newRow("DS18B20 power-on scratchpad") << QByteArray::fromHex("50054B467FFF0C10") << 0x1C;
    QTest::newRow("DS18S20 power-on scratchpad") << QByteArray::fromHex("AA004B46FFFF0C10") << 0x87;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestSimulatedLine::crcVectors() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(int(crcOf(bytes)), crc);
    // The CRC byte appended makes the whole check to zero.
    QCOMPARE(int(crcOf(bytes + char(crc))), 0);
}

void TestSimulatedLine::romCodeText() {
    const std::optional<RomCode> rom = RomCode::fromHex(QStringLiteral("28ac0f6a0300003f"));
    QVERIFY(rom);
    QCOMPARE(rom->toHex(), QStringLiteral("28AC0F6A0300003F"));
    QCOMPARE(rom->family(), 0x28);
    QVERIFY(rom->crcValid());
    QVERIFY(!RomCode::fromHex(QStringLiteral("28AC0F6A0300003")));
    QVERIFY(!RomCode::fromHex(QStringLiteral("28AC0F6A0300003G")));
    QVERIFY(!RomCode::fromHex(QStringLiteral("+8AC0F6A0300003F")));
    const std::array<std::int16_t, 9> elements{0x28, 0xAC, 0x0F, 0x6A, 3, 0, 0, 0x3F, 0};
    QCOMPARE(RomCode::fromInt16(elements), rom);
    const std::array<std::int16_t, 8> bad{0x28, 256, 0, 0, 0, 0, 0, 0};
    QVERIFY(!RomCode::fromInt16(bad));
    QCOMPARE(familyName(0x81), QStringLiteral("DS2401"));
    QCOMPARE(familyName(0x12), QStringLiteral("DS2406"));
    QVERIFY(familyName(0x3A).isEmpty());
}

void TestSimulatedLine::ds18s20CountRemain_data() {
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QByteArray>("temperatureBytes");
    QTest::newRow("25.3") << 25.3 << QByteArray::fromHex("3300");
    QTest::newRow("25.0") << 25.0 << QByteArray::fromHex("3200");
    QTest::newRow("-24.5") << -24.5 << QByteArray::fromHex("CFFF");
    QTest::newRow("-0.3") << -0.3 << QByteArray::fromHex("FFFF");
    QTest::newRow("0.74") << 0.74 << QByteArray::fromHex("0100");
}

void TestSimulatedLine::ds18s20CountRemain() {
    QFETCH(double, celsius);
    QFETCH(QByteArray, temperatureBytes);
    Ds18x20::Settings s = thermometer(Family::DS18S20, 1, celsius);
    AdapterRig rig(PortType::Simulated, makeLine({s}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    std::array<std::int16_t, 9> rom = elementsOf(s.rom);
    TMRom(rig.handle(), 0, rom);
    QVERIFY(TMBlock(rig.handle(), Select::Match, QByteArray(1, '\x44')).ok());
    rig.advanceMs(750);
    QByteArray pad;
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
    QCOMPARE(pad.left(2).toHex(), temperatureBytes.toHex());
    QCOMPARE(int(static_cast<std::uint8_t>(pad[7])), 16);
    // The extended reading lands within one COUNT_PER_C step of the true temperature.
    QVERIFY2(std::abs(decodeDs18s20(pad) - celsius) <= 1.0 / 32 + 1e-9,
             qPrintable(QString::number(decodeDs18s20(pad))));
}

void TestSimulatedLine::sineTemperature() {
    TestLine t = makeLine(QByteArrayLiteral(
        R"({"sensors": [{"family": "DS18B20", "temperature": {"mean": 5.0, "amplitude": 2.0, "period": 600}}]})"));
    const RomCode rom = t.line->roms().first();
    AdapterRig rig(PortType::Simulated, t);
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    std::array<std::int16_t, 9> e = elementsOf(rom);
    TMRom(rig.handle(), 0, e);
    // The clock starts at 1 s; a quarter period later the sine is at its top.
    rig.advanceMs(149000);
    QVERIFY(TMBlock(rig.handle(), Select::Match, QByteArray(1, '\x44')).ok());
    rig.advanceMs(750);
    QByteArray pad;
    QCOMPARE(rig.readScratchpad(rom, &pad), Status::Done);
    QCOMPARE(decodeDs18b20(pad), 7.0);
}

void TestSimulatedLine::faultRateIsPerRead() {
    TestLine t = makeLine(QByteArrayLiteral(R"({"seed": 5, "sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F",
        "fault": "crc", "fault_rate": 0.25}]})"));
    const RomCode rom = t.line->roms().first();
    AdapterRig rig(PortType::Simulated, t);
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    int bad = 0;
    for (int i = 0; i < 400; ++i) {
        QByteArray pad;
        const Status st = rig.readScratchpad(rom, &pad);
        QVERIFY(st == Status::Done || st == Status::CrcError);
        bad += st == Status::CrcError;
    }
    // A fixed seed: the count is exact, and near a quarter.
    QVERIFY2(bad > 60 && bad < 140, qPrintable(QString::number(bad)));
}

void TestSimulatedLine::lineConfigExample() {
    const QByteArray json = R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F", "temperature": 21.5},
        {"family": "DS18S20", "temperature": {"mean": 5.0, "amplitude": 2.0, "period": 600}},
        {"family": "DS18B20", "resolution": 11, "parasite": true, "fault": "crc", "fault_rate": 0.1}]})";
    QString error;
    const std::optional<LineConfig> config = LineConfig::parse(json, &error);
    QVERIFY2(config, qPrintable(error));
    QCOMPARE(config->sensors.size(), std::size_t(3));
    const auto& s = config->sensors;
    QCOMPARE(s[0].rom.toHex(), QStringLiteral("28AC0F6A0300003F"));
    QCOMPARE(s[0].temperature, TemperatureProfile::constant(21.5));
    QCOMPARE(s[0].resolution, 12);
    QCOMPARE(s[1].rom.family(), Family::DS18S20);
    QVERIFY(s[1].rom.crcValid());
    QCOMPARE(s[1].temperature, (TemperatureProfile{5.0, 2.0, 600.0}));
    QCOMPARE(s[2].rom.family(), Family::DS18B20);
    QVERIFY(s[2].rom.crcValid());
    QCOMPARE(s[2].resolution, 11);
    QVERIFY(s[2].parasite);
    QCOMPARE(s[2].fault, Ds18x20::Fault::Crc);
    QCOMPARE(s[2].faultRate, 0.1);
    QCOMPARE(config->lineFault, SimulatedLine::LineFault::None);
    // Generated ROM codes stay the same from one run to the next.
    QCOMPARE(LineConfig::parse(json, &error)->sensors[1].rom, s[1].rom);
    QVERIFY(s[1].rom != s[2].rom);
}

void TestSimulatedLine::lineConfigErrors_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not json") << QByteArray("{sensors") << "not valid JSON";
    QTest::newRow("no sensors") << QByteArray("{}") << "\"sensors\" must be an array";
    QTest::newRow("no family") << QByteArray(R"({"sensors": [{"temperature": 1}]})")
                               << "sensor 1: \"family\" is required";
    QTest::newRow("unknown family") << QByteArray(R"({"sensors": [{"family": "DS1820"}]})") << "\"family\" is required";
    QTest::newRow("short rom") << QByteArray(R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003"}]})")
                               << "16 hex digits";
    QTest::newRow("wrong crc") << QByteArray(R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003E"}]})")
                               << "wrong CRC byte 3E; the CRC of its first seven bytes is 3F";
    QTest::newRow("family mismatch") << QByteArray(R"({"sensors": [{"family": "DS18S20", "rom": "28AC0F6A0300003F"}]})")
                                     << "starts with family 28";
    QTest::newRow("resolution 8") << QByteArray(R"({"sensors": [{"family": "DS18B20", "resolution": 8}]})")
                                  << "9, 10, 11 or 12";
    QTest::newRow("DS18S20 resolution") << QByteArray(R"({"sensors": [{"family": "DS18S20", "resolution": 12}]})")
                                        << "fixed resolution";
    QTest::newRow("unknown key") << QByteArray(R"({"sensors": [{"family": "DS18B20", "temprature": 3}]})")
                                 << "sensor 1: unknown key \"temprature\"";
    QTest::newRow("bad fault") << QByteArray(R"({"sensors": [{"family": "DS18B20", "fault": "dead"}]})")
                               << "\"absent\", \"crc\" or \"busy\"";
    QTest::newRow("bad rate") << QByteArray(R"({"sensors": [{"family": "DS18B20", "fault": "crc", "fault_rate": 2}]})")
                              << "from 0 to 1";
    QTest::newRow("sine without period")
        << QByteArray(R"({"sensors": [{"family": "DS18B20", "temperature": {"mean": 1, "amplitude": 2}}]})")
        << "positive number of seconds";
    QTest::newRow("duplicate rom") << QByteArray(R"({"sensors": [{"family": "DS18B20", "rom": "28AC0F6A0300003F"},
        {"family": "DS18B20", "rom": "28AC0F6A0300003F"}]})")
                                   << "sensor 2: ROM 28AC0F6A0300003F is already used";
    QTest::newRow("bad line fault") << QByteArray(R"({"fault": "open", "sensors": []})") << "\"no_presence\" or";
}

void TestSimulatedLine::lineConfigErrors() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!LineConfig::parse(json, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestSimulatedLine::defaultLine() {
    const LineConfig config = LineConfig::defaultLine();
    int b20 = 0;
    int s20 = 0;
    for (const auto& s : config.sensors) {
        QVERIFY(s.rom.crcValid());
        b20 += s.rom.family() == Family::DS18B20;
        s20 += s.rom.family() == Family::DS18S20;
    }
    QVERIFY(b20 >= 2);
    QVERIFY(s20 >= 2);
    // A port without an installed line gets the default line.
    const TMStartResult start = TMExtendedStartSession(77, PortType::Simulated);
    QVERIFY(start.ok());
    QCOMPARE(TMSetup(start.handle), TMSetupResult::Ready);
    QCOMPARE(countDevices(start.handle), int(config.sensors.size()));
    QCOMPARE(TMEndSession(start.handle), Status::Done);
}

void TestSimulatedLine::matchRomLeavesOthersOut() {
    auto clock = std::make_shared<ManualClock>(1000000);
    SimulatedLine line(clock, 1);
    std::vector<CountedThermometer*> devices;
    for (int i = 1; i <= 40; ++i) {
        auto d = std::make_unique<CountedThermometer>(thermometer(0x28, i, 20.0 + i));
        devices.push_back(d.get());
        line.addDevice(std::move(d));
    }
    const RomCode chosen = romFor(0x28, 17);
    const QByteArray pad = readPad(line, chosen);
    QCOMPARE(int(crcOf(pad)), 0);
    QCOMPARE(decodeDs18b20(pad), 85.0); // nothing converted yet: the power-on value
    for (CountedThermometer* d : devices) {
        if (d->rom() == chosen) {
            QCOMPARE(d->driven, 8 + 64 + 8 + 72);
            continue;
        }
        // A device drops out at the first ROM bit that is not its own and sees none of the read.
        int firstDifference = 0;
        while (d->rom().bit(firstDifference) == chosen.bit(firstDifference))
            ++firstDifference;
        QCOMPARE(d->driven, 8 + firstDifference + 1);
    }
    // Every device still answers for itself afterwards.
    QCOMPARE(line.reset(), Status::Done);
    writeByte(line, 0xCC);
    writeByte(line, Ds18x20::ConvertT);
    clock->advanceMs(800);
    for (int i = 1; i <= 40; ++i) {
        const QByteArray bytes = readPad(line, romFor(0x28, i));
        QCOMPARE(int(crcOf(bytes)), 0);
        QCOMPARE(decodeDs18b20(bytes), 20.0 + i);
    }
}

void TestSimulatedLine::leftOutConversion_data() {
    QTest::addColumn<bool>("parasite");
    QTest::addColumn<bool>("pullupHeld");
    QTest::addColumn<double>("expected");
    // Both convert with one Skip ROM; the other is then read while the first is left out of the slots and
    // its conversion ends unseen.
    QTest::newRow("powered, done unseen") << false << false << 23.0;
    QTest::newRow("parasite, pull-up held to the end") << true << true << 23.0;
    QTest::newRow("parasite, pull-up ended early by a reset") << true << false << 85.0;
}

void TestSimulatedLine::leftOutConversion() {
    QFETCH(bool, parasite);
    QFETCH(bool, pullupHeld);
    QFETCH(double, expected);
    auto clock = std::make_shared<ManualClock>(1000000);
    SimulatedLine line(clock, 1);
    Ds18x20::Settings a = thermometer(0x28, 1, 23.0);
    Ds18x20::Settings b = thermometer(0x28, 2, 24.0);
    a.parasite = b.parasite = parasite;
    line.addDevice(std::make_unique<Ds18x20>(a));
    line.addDevice(std::make_unique<Ds18x20>(b));
    QCOMPARE(line.reset(), Status::Done);
    writeByte(line, 0xCC);
    writeByte(line, Ds18x20::ConvertT, true);
    clock->advanceMs(pullupHeld ? 760 : 10);
    // The second is read (and the first left out) while the first would still be converting.
    readPad(line, b.rom);
    clock->advanceMs(800);
    // A new pull-up for the second, while the first waits out of the slots.
    matchRom(line, b.rom);
    writeByte(line, Ds18x20::ConvertT, true);
    clock->advanceMs(800);
    const QByteArray pad = readPad(line, a.rom);
    QCOMPARE(int(crcOf(pad)), 0);
    QCOMPARE(decodeDs18b20(pad), expected);
}

QTEST_GUILESS_MAIN(TestSimulatedLine)
#include "tst_simulatedline.moc"
