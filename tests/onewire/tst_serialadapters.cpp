#include "AdapterFactory.h"
#include "LineRig.h"
#include "Tmex.h"
#include "ds2480b/Ds2480bCommands.h"
#include "ds2480b/Ds2480bMaster.h"
#include "ds9097e/Ds9097eEmulator.h"
#include "ds9097e/Ds9097eMaster.h"
#include "serial/MemorySerialPort.h"
#include "serial/QtSerialPort.h"

#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace onewire;

namespace {

// A peer that answers every write with the bytes a script gives, whatever was asked.
class ScriptedPeer : public SerialPeer {
public:
    std::function<QByteArray(const QByteArray&)> answer;
    QByteArray receive(const QByteArray& bytes, int) override { return answer ? answer(bytes) : QByteArray(); }
};

// The emulator, with one chosen write's answer spoilt.
class SpoilingPeer : public SerialPeer {
public:
    explicit SpoilingPeer(std::shared_ptr<Ds2480bEmulator> emulator)
        : m_emulator(std::move(emulator)) {}
    int spoilWrite = -1; // 0-based count of writes
    QString how;         // "drop" (no answer), "short" (one byte less), "flip" (bits changed)
    QByteArray receive(const QByteArray& bytes, int baud) override {
        QByteArray out = m_emulator->receive(bytes, baud);
        if (m_writes++ != spoilWrite || out.isEmpty())
            return out;
        if (how == QLatin1String("drop"))
            return {};
        if (how == QLatin1String("short"))
            return out.left(out.size() - 1);
        for (char& c : out)
            c = static_cast<char>(c ^ 0x5A);
        return out;
    }
    void breakReceived() override { m_emulator->breakReceived(); }
    int writes() const { return m_writes; }

private:
    std::shared_ptr<Ds2480bEmulator> m_emulator;
    int m_writes = 0;
};

// The emulator, with the answer to a search pass cut off from a given search byte on: the chip answers 1s
// for every later path bit and discrepancy flag once nobody takes part any more.
class SearchLossPeer : public SerialPeer {
public:
    explicit SearchLossPeer(std::shared_ptr<Ds2480bEmulator> emulator)
        : m_emulator(std::move(emulator)) {}
    int lostFromByte = 16; // of the 16 accelerator answer bytes; 16 = nothing lost
    QByteArray receive(const QByteArray& bytes, int baud) override {
        QByteArray out = m_emulator->receive(bytes, baud);
        if (out.size() == 18 &&
            bytes.contains(static_cast<char>(ds2480b::searchCommand(true, ds2480b::SpeedFlexible)))) {
            for (int i = lostFromByte; i < 16; ++i)
                out[2 + i] = '\xFF';
        }
        return out;
    }
    void breakReceived() override { m_emulator->breakReceived(); }

private:
    std::shared_ptr<Ds2480bEmulator> m_emulator;
};

QByteArray readScratchpadBlock() {
    return QByteArray::fromHex("BEFFFFFFFFFFFFFFFFFF");
}

} // namespace

// The two serial adapters' protocols on in-memory serial pairs: the DS2480B of the DS9097U and the UART time
// slots of the passive DS9097E.
class TestSerialAdapters : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void datasheetReadRomSequence();
    void strictEmulatorFaults_data();
    void strictEmulatorFaults();
    void detectionSequence_data();
    void detectionSequence();
    void unplugAndReplug_data();
    void unplugAndReplug();
    void configurationAndBits();
    void searchAcceleratorByteFormat();
    void searchPassLostOnTheWay_data();
    void searchPassLostOnTheWay();
    void detectionLeavesKnownState();
    void readingCostsOneTurnaround_data();
    void readingCostsOneTurnaround();
    void escapeBytesReachTheLine();
    void pullupAfterFailedResetIsEnded_data();
    void pullupAfterFailedResetIsEnded();
    void misbehavingPeer_data();
    void misbehavingPeer();
    void recoversAfterSpoiltAnswer_data();
    void recoversAfterSpoiltAnswer();
    void portFailures();
    void silentRealPortTimesOut();

    void ds9097eResetAndSlots();
    void ds9097eTurnarounds();
    void ds9097eMisbehavingPeer_data();
    void ds9097eMisbehavingPeer();
};

// Whatever a test did, the DS2480B emulators saw nothing a real chip would take otherwise than meant.
void TestSerialAdapters::cleanup() {
    const QStringList faults = Ds2480bEmulator::takeFaultJournal();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// The datasheet's Read ROM example, byte for byte.
void TestSerialAdapters::datasheetReadRomSequence() {
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    Ds2480bEmulator chip(t.line);
    QVERIFY(chip.awaitingTimingByte());
    QCOMPARE(chip.receive(QByteArray::fromHex("C1"), 9600), QByteArray()); // timing byte: no answer
    QCOMPARE(chip.receive(QByteArray::fromHex("C1"), 9600).toHex(), "cd");
    QCOMPARE(chip.receive(QByteArray::fromHex("E1"), 9600), QByteArray());
    QVERIFY(chip.inDataMode());
    const QByteArray rom = QByteArray(reinterpret_cast<const char*>(romFor(Family::DS18B20, 1).bytes().data()), 8);
    QCOMPARE(chip.receive(QByteArray::fromHex("33FFFFFFFFFFFFFFFF"), 9600), QByteArray(1, '\x33') + rom);
    QCOMPARE(chip.receive(QByteArray::fromHex("E3C1"), 9600).toHex(), "cd");
    QVERIFY(!chip.inDataMode());
    // Without devices the reset says "no presence"; a shorted line says so too.
    t.line->setLineFault(SimulatedLine::LineFault::NoPresence);
    QCOMPARE(chip.receive(QByteArray::fromHex("C1"), 9600).toHex(), "cf");
    t.line->setLineFault(SimulatedLine::LineFault::ShortCircuit);
    QCOMPARE(chip.receive(QByteArray::fromHex("C1"), 9600).toHex(), "cc");
    // A break starts the chip over: the next byte is a timing byte again.
    chip.breakReceived();
    QCOMPARE(chip.receive(QByteArray::fromHex("C1"), 9600), QByteArray());
    // On a pseudo-terminal (no baud rate) a lone NUL in command mode is a break-less host's break; in data mode
    // it is a data byte.
    QCOMPARE(chip.receive(QByteArray(1, '\0'), 0), QByteArray());
    QVERIFY(chip.awaitingTimingByte());
    chip.receive(QByteArray::fromHex("C1E1"), 0);
    QCOMPARE(chip.receive(QByteArray(1, '\0'), 0).toHex(), "00");
    QVERIFY(chip.inDataMode());
}

void TestSerialAdapters::strictEmulatorFaults_data() {
    QTest::addColumn<QByteArray>("bytes"); // after the timing byte
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("fault");
    QTest::newRow("legal: reset, data, back to command mode") << QByteArray::fromHex("C1E1CCE3C1") << 9600 << false;
    QTest::newRow("legal: escaped 0xe3 in data mode") << QByteArray::fromHex("E1E3E3E3C1") << 9600 << false;
    QTest::newRow("legal: flexible timings then flexible reset") << QByteArray::fromHex("17C5") << 9600 << false;
    QTest::newRow("0xe3 in command mode") << QByteArray::fromHex("E3") << 9600 << true;
    QTest::newRow("data byte in command mode") << QByteArray::fromHex("CC") << 9600 << true;
    QTest::newRow("standard reset after flexible timings") << QByteArray::fromHex("45C1") << 9600 << true;
    QTest::newRow("standard bit after flexible timings") << QByteArray::fromHex("5B91") << 9600 << true;
    QTest::newRow("standard search after flexible timings") << QByteArray::fromHex("17B1") << 9600 << true;
    QTest::newRow("strong pull-up duration code 6") << QByteArray::fromHex("3D") << 9600 << true;
    QTest::newRow("inverted baud rate code") << QByteArray::fromHex("79") << 9600 << true;
    QTest::newRow("read of parameter 0") << QByteArray::fromHex("01") << 9600 << true;
    QTest::newRow("bytes at the wrong baud rate") << QByteArray::fromHex("C1") << 19200 << true;
    QTest::newRow("legal: infinite pulse, then its termination") << QByteArray::fromHex("3FEDF1C1") << 9600 << false;
    QTest::newRow("legal: bit with infinite pull-up, then the termination")
        << QByteArray::fromHex("3F93F1C1") << 9600 << false;
    QTest::newRow("legal: 15 us write-1 low with a 7 us sample offset")
        << QByteArray::fromHex("4F59C5") << 9600 << false;
    QTest::newRow("flexible bit sampled 23 us into the slot") << QByteArray::fromHex("4F5B95") << 9600 << true;
    QTest::newRow("flexible search sampled 25 us into the slot") << QByteArray::fromHex("4F5FB5") << 9600 << true;
    QTest::newRow("reset during an infinite pulse") << QByteArray::fromHex("3FEDC1") << 9600 << true;
    QTest::newRow("data mode during an infinite bit pull-up") << QByteArray::fromHex("3F93E1") << 9600 << true;
}

void TestSerialAdapters::strictEmulatorFaults() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, baud);
    QFETCH(bool, fault);
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    Ds2480bEmulator chip(t.line);
    chip.receive(QByteArray::fromHex("C1"), 9600);
    chip.receive(bytes, baud);
    QCOMPARE(chip.faults().isEmpty(), !fault);
    QCOMPARE(Ds2480bEmulator::takeFaultJournal(), chip.faults());
    // A wrong timing byte is a fault too.
    Ds2480bEmulator fresh(t.line);
    fresh.receive(QByteArray::fromHex("E3"), 9600);
    QCOMPARE(Ds2480bEmulator::takeFaultJournal().size(), 1);
}

namespace {
// A port that cannot send a break, like some USB serial converters.
class BreaklessPort : public MemorySerialPort {
public:
    using MemorySerialPort::MemorySerialPort;
    Status sendBreak(int) override { return Status::NotSupported; }
};

// Records what reaches the chip, with the baud rate and the breaks.
class RecordingPeer : public SerialPeer {
public:
    explicit RecordingPeer(std::shared_ptr<Ds2480bEmulator> chip)
        : m_chip(std::move(chip)) {}
    QStringList log;
    QByteArray receive(const QByteArray& bytes, int baud) override {
        log.append(QStringLiteral("%1@%2").arg(QString::fromLatin1(bytes.toHex())).arg(baud));
        return m_chip->receive(bytes, baud);
    }
    void breakReceived() override {
        log.append(QStringLiteral("break"));
        m_chip->breakReceived();
    }

private:
    std::shared_ptr<Ds2480bEmulator> m_chip;
};
} // namespace

void TestSerialAdapters::detectionSequence_data() {
    QTest::addColumn<bool>("canBreak");
    QTest::addColumn<QStringList>("expected");
    // The configuration: slew rate 1.37 V/us, write-1 low 10 us, sample offset 8 us, the baud-rate read-back, one
    // bit at flexible speed, strong pull-up infinite; the change to 115200 baud and its read-back at that rate; then
    // TMSetup's reset at flexible speed.
    const QStringList config{QStringLiteral("17455b0f953f@9600"), QStringLiteral("77@9600"),
                             QStringLiteral("0f@115200")};
    QTest::newRow("break") << true
                           << QStringList{QStringLiteral("break"), QStringLiteral("c1@9600")} + config +
                                  QStringList{QStringLiteral("c5@115200")};
    QTest::newRow("NUL at 4800 baud") << false
                                      << QStringList{QStringLiteral("00@4800"), QStringLiteral("c1@9600")} + config +
                                             QStringList{QStringLiteral("c5@115200")};
}

void TestSerialAdapters::detectionSequence() {
    QFETCH(bool, canBreak);
    QFETCH(QStringList, expected);
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    auto chip = std::make_shared<Ds2480bEmulator>(t.line);
    // The chip left in data mode by an earlier program: only the reset cycle brings it back.
    chip->receive(QByteArray::fromHex("C1E1"), 9600);
    auto peer = std::make_shared<RecordingPeer>(chip);
    setSerialPortFactory([&](const QString& device) -> std::unique_ptr<SerialPort> {
        if (canBreak)
            return std::make_unique<MemorySerialPort>(peer, device);
        return std::make_unique<BreaklessPort>(peer, device);
    });
    const TMStartResult start = TMExtendedStartSession(3, PortType::DS9097U);
    QVERIFY(start.ok());
    QCOMPARE(TMSetup(start.handle), TMSetupResult::Ready);
    QCOMPARE(peer->log, expected);
    QCOMPARE(chip->parameter(ds2480b::PulldownSlewRate), 3);
    QCOMPARE(TMEndSession(start.handle), Status::Done);
    setSerialPortFactory({});
}

void TestSerialAdapters::unplugAndReplug_data() {
    QTest::addColumn<int>("portType");
    QTest::newRow("DS9097U") << int(PortType::DS9097U);
    QTest::newRow("DS9097E") << int(PortType::DS9097E);
}

// The serial device goes away in the middle of a session and comes back: calls fail meanwhile, the adapter is
// opened again by itself at most once a second, and the loss and the return are told once each.
void TestSerialAdapters::unplugAndReplug() {
    QFETCH(int, portType);
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 18.5);
    AdapterRig rig(portType, makeLine({s}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    QVERIFY(TMBlock(rig.handle(), Select::Skip, QByteArray(1, '\x44'), true).ok());
    rig.advanceMs(750);
    QByteArray pad;
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);

    rig.serial()->setUnplugged(true);
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::IoError);
    QCOMPARE(TMTakeAdapterEvents(rig.handle()), std::vector<TMAdapterEvent>{TMAdapterEvent::Lost});
    const int opens = rig.serial()->openCount();
    // Within the second nothing is tried; after it one attempt, which fails while the device is away.
    QCOMPARE(TMTouchReset(rig.handle()), Status::IoError);
    QCOMPARE(rig.serial()->openCount(), opens);
    rig.advanceMs(1000);
    QCOMPARE(TMTouchReset(rig.handle()), Status::IoError);
    QCOMPARE(TMTouchReset(rig.handle()), Status::IoError);
    QCOMPARE(rig.serial()->openCount(), opens + 1);
    QVERIFY(TMTakeAdapterEvents(rig.handle()).empty());

    rig.serial()->setUnplugged(false);
    if (rig.emulator())
        rig.emulator()->powerOnReset(); // the DS2480B is powered from the port and starts over
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::IoError);
    rig.advanceMs(1000);
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
    QCOMPARE(decodeDs18b20(pad), 18.5);
    QCOMPARE(TMTakeAdapterEvents(rig.handle()), std::vector<TMAdapterEvent>{TMAdapterEvent::Back});
    QCOMPARE(TMTouchReset(rig.handle()), Status::Done);
    QVERIFY(TMTakeAdapterEvents(rig.handle()).empty());
}

void TestSerialAdapters::configurationAndBits() {
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    Ds2480bEmulator chip(t.line);
    chip.receive(QByteArray::fromHex("C1"), 9600);
    // Writes echo without bit 0; reads give the value code in bits 3..1 (SPUD defaults to 524 ms).
    QCOMPARE(chip.receive(QByteArray::fromHex("17455B0F07"), 9600).toHex(), "16445a0008");
    QCOMPARE(chip.receive(QByteArray::fromHex("3F07"), 9600).toHex(), "3e0e");
    QCOMPARE(chip.parameter(ds2480b::StrongPullupDuration), 7);
    // Single bits at flexible speed: write 1 reads back 1 on an idle line, write 0 reads 0.
    QCOMPARE(chip.receive(QByteArray::fromHex("9585"), 9600).toHex(), "9784");
    // A bit with strong pull-up: the answer at once, the pulse response only at termination.
    QCOMPARE(chip.receive(QByteArray::fromHex("97"), 9600).toHex(), "97");
    QVERIFY(chip.pulseActive());
    QVERIFY(t.line->strongPullupActive());
    QCOMPARE(chip.receive(QByteArray::fromHex("F1"), 9600).toHex(), "ec");
    QVERIFY(!t.line->strongPullupActive());
    // Termination without a pulse answers nothing.
    QCOMPARE(chip.receive(QByteArray::fromHex("F1"), 9600), QByteArray());
    QVERIFY(chip.faults().isEmpty());
    // Bytes at another baud rate than the chip's are lost.
    QCOMPARE(chip.receive(QByteArray::fromHex("C5"), 19200), QByteArray());
    QCOMPARE(chip.faults().size(), 1);
    Ds2480bEmulator::takeFaultJournal();
}

// One device on the line: the accelerator answers its ROM bits in the odd bit positions, with no
// discrepancy flags.
void TestSerialAdapters::searchAcceleratorByteFormat() {
    TestLine t = makeLine({thermometer(Family::DS18S20, 2, 20)});
    const RomCode rom = romFor(Family::DS18S20, 2);
    Ds2480bEmulator chip(t.line);
    chip.receive(QByteArray::fromHex("C1"), 9600);
    QByteArray answer =
        chip.receive(QByteArray::fromHex("C5E1F0E3B5E1") + QByteArray(16, '\0') + QByteArray::fromHex("E3A5"), 9600);
    QCOMPARE(answer.size(), 18);
    QCOMPARE(answer.left(2).toHex(), "cdf0");
    for (int i = 0; i < 64; ++i) {
        const int pair = (static_cast<std::uint8_t>(answer[2 + i / 4]) >> (2 * (i % 4))) & 3;
        QCOMPARE(pair, rom.bit(i) ? 2 : 0);
    }
    QVERIFY(!chip.searchAccelerator());
    QVERIFY(!chip.inDataMode());
}

void TestSerialAdapters::searchPassLostOnTheWay_data() {
    QTest::addColumn<int>("lostFromByte");
    QTest::addColumn<Status>("expected");
    QTest::newRow("whole pass") << 16 << Status::Done;
    QTest::newRow("device gone after bit 32") << 8 << Status::NoPresence;
    QTest::newRow("device gone for the last four bits") << 15 << Status::NoPresence;
    QTest::newRow("nobody at all") << 0 << Status::NoPresence;
}

// Once no device answers, the accelerator gives 1s for every later bit and discrepancy flag; a pass whose last
// bit has both set did not end on a device and yields no ROM.
void TestSerialAdapters::searchPassLostOnTheWay() {
    QFETCH(int, lostFromByte);
    QFETCH(Status, expected);
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    auto peer = std::make_shared<SearchLossPeer>(std::make_shared<Ds2480bEmulator>(t.line));
    peer->lostFromByte = lostFromByte;
    Ds2480bMaster master(std::make_unique<MemorySerialPort>(peer, QStringLiteral("mem")));
    QCOMPARE(master.open(), Status::Done);
    QCOMPARE(master.setup(), Status::Done);
    const SearchPassResult pass = master.searchPass({}, 0xF0);
    QCOMPARE(pass.status, expected);
    if (expected == Status::Done)
        QCOMPARE(pass.rom, romFor(Family::DS18B20, 1));
}

void TestSerialAdapters::detectionLeavesKnownState() {
    AdapterRig rig(PortType::DS9097U, makeLine({thermometer(Family::DS18B20, 1, 20)}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    QVERIFY(rig.serial());
    QCOMPARE(rig.serial()->baudRate(), 115200);
    QCOMPARE(rig.emulator()->baudRate(), 115200);
    QVERIFY(!rig.emulator()->awaitingTimingByte());
    QCOMPARE(rig.emulator()->parameter(ds2480b::StrongPullupDuration), ds2480b::SpudInfinite);
    QCOMPARE(rig.emulator()->parameter(ds2480b::Write1LowTime), 2);
    QCOMPARE(rig.emulator()->parameter(ds2480b::SampleOffset), 5);
}

void TestSerialAdapters::readingCostsOneTurnaround_data() {
    QTest::addColumn<bool>("afterConversion");
    QTest::newRow("plain") << false;
    QTest::newRow("with the conversion's pull-up still on") << true;
}

void TestSerialAdapters::readingCostsOneTurnaround() {
    QFETCH(bool, afterConversion);
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 23.25);
    AdapterRig rig(PortType::DS9097U, makeLine({s}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    std::array<std::int16_t, 9> rom{};
    s.rom.toInt16(rom);
    QCOMPARE(TMRom(rig.handle(), 0, rom), Status::Done);
    if (afterConversion) {
        QVERIFY(TMBlock(rig.handle(), Select::Match, QByteArray(1, '\x44'), true).ok());
        rig.advanceMs(750);
    }
    rig.serial()->resetCounters();
    const TMBlockResult r = TMBlock(rig.handle(), Select::Match, readScratchpadBlock());
    QVERIFY(r.ok());
    QCOMPARE(rig.serial()->turnarounds(), 1);
    QCOMPARE(rig.serial()->writeCount(), 1);
    QCOMPARE(decodeDs18b20(r.received.mid(1)), afterConversion ? 23.25 : 85.0);

    // A whole search pass is one turnaround too.
    rig.serial()->resetCounters();
    QCOMPARE(TMNext(rig.handle(), 0), Status::Done);
    QCOMPARE(rig.serial()->turnarounds(), 1);
}

void TestSerialAdapters::escapeBytesReachTheLine() {
    Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 20);
    s.rom = RomCode::withCrc(Family::DS18B20, {0xE3, 0xE3, 0x01, 0xE3, 0x00, 0x00});
    AdapterRig rig(PortType::DS9097U, makeLine({s}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    std::array<std::int16_t, 9> rom{};
    s.rom.toInt16(rom);
    QCOMPARE(TMRom(rig.handle(), 0, rom), Status::Done);
    // TH = 0xE3 must reach the device as one data byte.
    QVERIFY(TMBlock(rig.handle(), Select::Match, QByteArray::fromHex("4EE3E37F")).ok());
    QByteArray pad;
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
    QCOMPARE(pad.mid(2, 3).toHex(), "e3e37f");
    QCOMPARE(TMNext(rig.handle(), 0), Status::Done);
    std::array<std::int16_t, 9> found{};
    QCOMPARE(TMRom(rig.handle(), 0, found), Status::Done);
    QCOMPARE(*RomCode::fromInt16(found), s.rom);
}

void TestSerialAdapters::pullupAfterFailedResetIsEnded_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("no presence") << int(SimulatedLine::LineFault::NoPresence);
    QTest::newRow("short circuit") << int(SimulatedLine::LineFault::ShortCircuit);
}

void TestSerialAdapters::pullupAfterFailedResetIsEnded() {
    // A conversion with the pull-up after it, sent while the reset finds nobody: the chip still runs the powered
    // bits, so its pull-up is on and must be terminated before the next operation, which then reads normally.
    QFETCH(int, fault);
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 21.5);
    AdapterRig rig(PortType::DS9097U, makeLine({s}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    rig.line().setLineFault(static_cast<SimulatedLine::LineFault>(fault));
    QVERIFY(!TMBlock(rig.handle(), Select::Skip, QByteArray(1, '\x44'), true).ok());
    rig.line().setLineFault(SimulatedLine::LineFault::None);

    QCOMPARE(TMTouchReset(rig.handle()), Status::Done);
    QVERIFY(!rig.line().strongPullupActive());
    QVERIFY(TMBlock(rig.handle(), Select::Skip, QByteArray(1, '\x44'), true).ok());
    rig.advanceMs(750);
    QByteArray pad;
    QCOMPARE(rig.readScratchpad(s.rom, &pad), Status::Done);
    QCOMPARE(decodeDs18b20(pad), 21.5);
}

void TestSerialAdapters::misbehavingPeer_data() {
    QTest::addColumn<QString>("behaviour");
    QTest::newRow("silent") << QStringLiteral("silent");
    QTest::newRow("garbage of the right length") << QStringLiteral("garbage");
    QTest::newRow("too little") << QStringLiteral("short");
    QTest::newRow("echo") << QStringLiteral("echo");
    QTest::newRow("all ones") << QStringLiteral("ones");
    QTest::newRow("flood") << QStringLiteral("flood");
}

void TestSerialAdapters::misbehavingPeer() {
    QFETCH(QString, behaviour);
    auto peer = std::make_shared<ScriptedPeer>();
    QRandomGenerator random(7);
    peer->answer = [&](const QByteArray& in) -> QByteArray {
        if (behaviour == QLatin1String("silent"))
            return {};
        if (behaviour == QLatin1String("echo"))
            return in;
        if (behaviour == QLatin1String("ones"))
            return QByteArray(in.size(), '\xFF');
        if (behaviour == QLatin1String("flood"))
            return QByteArray(4096, '\x55');
        QByteArray out(behaviour == QLatin1String("short") ? in.size() / 2 : in.size(), '\0');
        for (char& c : out)
            c = static_cast<char>(random.bounded(256));
        return out;
    };
    MemorySerialPort* serial = nullptr;
    setSerialPortFactory([&](const QString& device) {
        auto port = std::make_unique<MemorySerialPort>(peer, device);
        serial = port.get();
        return port;
    });
    const TMStartResult start = TMExtendedStartSession(3, PortType::DS9097U);
    QVERIFY(start.ok());
    const TMHandle h = start.handle;
    // Nothing that answers like a DS2480B: no adapter on the port.
    QCOMPARE(TMSetup(h), TMSetupResult::NoNetwork);
    // Later calls fail cleanly too, each after a fresh detection attempt.
    for (int i = 0; i < 3; ++i) {
        const Status st = TMTouchReset(h);
        QVERIFY2(st == Status::Timeout || st == Status::ProtocolError, qPrintable(statusText(st)));
        std::array<std::int16_t, 9> rom{0x28, 1, 2, 3, 4, 5, 6, 7, 0};
        TMRom(h, 0, rom);
        const TMBlockResult r = TMBlock(h, Select::Match, readScratchpadBlock());
        QVERIFY(!r.ok());
        QVERIFY(isAdapterFailure(r.status));
        QVERIFY(r.received.isEmpty());
        QVERIFY(TMNext(h, 0) != Status::Done);
    }
    QVERIFY(serial->writeCount() > 0);
    QCOMPARE(TMEndSession(h), Status::Done);
    setSerialPortFactory({});
}

void TestSerialAdapters::recoversAfterSpoiltAnswer_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("no answer") << QStringLiteral("drop");
    QTest::newRow("one byte short") << QStringLiteral("short");
    QTest::newRow("bits changed") << QStringLiteral("flip");
}

void TestSerialAdapters::recoversAfterSpoiltAnswer() {
    QFETCH(QString, how);
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 19.5);
    TestLine t = makeLine({s});
    auto emulator = std::make_shared<Ds2480bEmulator>(t.line);
    auto peer = std::make_shared<SpoilingPeer>(emulator);
    setSerialPortFactory([&](const QString& device) { return std::make_unique<MemorySerialPort>(peer, device); });
    const TMStartResult start = TMExtendedStartSession(3, PortType::DS9097U);
    QVERIFY(start.ok());
    const TMHandle h = start.handle;
    QCOMPARE(TMSetup(h), TMSetupResult::Ready);
    std::array<std::int16_t, 9> rom{};
    s.rom.toInt16(rom);
    TMRom(h, 0, rom);
    QVERIFY(TMBlock(h, Select::Match, QByteArray(1, '\x44')).ok());
    t.clock->advanceMs(750);

    peer->spoilWrite = peer->writes();
    peer->how = how;
    const TMBlockResult spoilt = TMBlock(h, Select::Match, readScratchpadBlock());
    QVERIFY(!spoilt.ok());
    QVERIFY2(spoilt.status == Status::Timeout || spoilt.status == Status::ProtocolError,
             qPrintable(statusText(spoilt.status)));
    // The next call starts with a fresh detection and reads the value.
    const TMBlockResult again = TMBlock(h, Select::Match, readScratchpadBlock());
    QVERIFY(again.ok());
    QCOMPARE(decodeDs18b20(again.received.mid(1)), 19.5);
    QCOMPARE(TMEndSession(h), Status::Done);
    setSerialPortFactory({});
}

void TestSerialAdapters::portFailures() {
    auto peer = std::make_shared<ScriptedPeer>();
    MemorySerialPort* serial = nullptr;
    Status openResult = Status::PortNotAvailable;
    setSerialPortFactory([&](const QString& device) {
        auto port = std::make_unique<MemorySerialPort>(peer, device);
        port->setOpenResult(openResult);
        serial = port.get();
        return port;
    });
    QCOMPARE(TMExtendedStartSession(4, PortType::DS9097U).code(), TMCode::PortNotAvailable);
    openResult = Status::Done;
    const TMStartResult start = TMExtendedStartSession(4, PortType::DS9097U);
    QVERIFY(start.ok());
    QCOMPARE(serial->name(), QStringLiteral("/dev/ttyS3"));
    // The same device named by PortDevice is the same port.
    QCOMPARE(TMExtendedStartSession(9, PortType::DS9097U, {QStringLiteral("/dev/ttyS3")}).code(), 0);
    serial->setWriteFails(true);
    QCOMPARE(TMSetup(start.handle), TMSetupResult::Failed);
    QCOMPARE(TMTouchReset(start.handle), Status::IoError);
    QCOMPARE(TMEndSession(start.handle), Status::Done);
    setSerialPortFactory({});
}

// A real serial port whose far end never answers: every call still comes back, with Timeout.
void TestSerialAdapters::silentRealPortTimesOut() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const QString device = QString::fromLocal8Bit(ptsname(master));
    Ds2480bMaster::Timing timing;
    timing.baseTimeoutMs = 30;
    timing.settleMs = 1;
    Ds2480bMaster adapter(std::make_unique<QtSerialPort>(device), timing);
    QCOMPARE(adapter.open(), Status::Done);
    QCOMPARE(adapter.setup(), Status::Timeout);
    QCOMPARE(adapter.reset(), Status::Timeout);
    QCOMPARE(adapter.touchByte(0xFF).status, Status::Timeout);
    adapter.close();
    ::close(master);
}

// What the UART sees of the passive adapter's line.
void TestSerialAdapters::ds9097eResetAndSlots() {
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    Ds9097eEmulator adapter(t.line);
    // 0xF0 at 9600 baud is a reset; the presence pulse pulls the high bits that follow low.
    QCOMPARE(adapter.receive(QByteArray::fromHex("F0"), 9600).toHex(), "e0");
    // Read ROM, then the first ROM byte (family 0x28) read slot by slot at 115200 baud.
    QCOMPARE(adapter.receive(QByteArray::fromHex("FFFF0000FFFF0000"), 115200).toHex(), "ffff0000ffff0000");
    QCOMPARE(adapter.receive(QByteArray::fromHex("FFFFFFFFFFFFFFFF"), 115200).toHex(), "f8f8f8fff8fff8f8");
    t.line->setLineFault(SimulatedLine::LineFault::NoPresence);
    QCOMPARE(adapter.receive(QByteArray::fromHex("F0"), 9600).toHex(), "f0");
    t.line->setLineFault(SimulatedLine::LineFault::ShortCircuit);
    QCOMPARE(adapter.receive(QByteArray::fromHex("F0"), 9600).toHex(), "00");
    QCOMPARE(adapter.receive(QByteArray::fromHex("FF"), 115200).toHex(), "00");
}

void TestSerialAdapters::ds9097eTurnarounds() {
    const Ds18x20::Settings s = thermometer(Family::DS18S20, 1, 12.5);
    AdapterRig rig(PortType::DS9097E, makeLine({s}));
    QCOMPARE(rig.open(), TMSetupResult::Ready);
    std::array<std::int16_t, 9> rom{};
    s.rom.toInt16(rom);
    QCOMPARE(TMRom(rig.handle(), 0, rom), Status::Done);
    rig.serial()->resetCounters();
    // The reset at 9600 baud, then Match ROM and the reads as 19 x 8 slots at 115200.
    const TMBlockResult r = TMBlock(rig.handle(), Select::Match, readScratchpadBlock());
    QVERIFY(r.ok());
    QCOMPARE(rig.serial()->turnarounds(), 2);
    QCOMPARE(rig.serial()->bytesWritten(), 1 + 19 * 8);
    QCOMPARE(r.received.mid(1, 2).toHex(), "aa00"); // the power-on 85.0
    // A search pass: the reset, the command, then two round trips per ROM bit.
    rig.serial()->resetCounters();
    QCOMPARE(TMNext(rig.handle(), 0), Status::Done);
    QCOMPARE(rig.serial()->turnarounds(), 2 + 2 * 64);
}

void TestSerialAdapters::ds9097eMisbehavingPeer_data() {
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<TMSetupResult>("setup");
    QTest::addColumn<Status>("reset");
    QTest::newRow("silent") << QStringLiteral("silent") << TMSetupResult::NoNetwork << Status::Timeout;
    // A bare loopback is what a passive adapter on an empty line looks like.
    QTest::newRow("echo") << QStringLiteral("echo") << TMSetupResult::Ready << Status::NoPresence;
    QTest::newRow("raises bits") << QStringLiteral("ones") << TMSetupResult::NoNetwork << Status::ProtocolError;
}

void TestSerialAdapters::ds9097eMisbehavingPeer() {
    QFETCH(QString, behaviour);
    QFETCH(TMSetupResult, setup);
    QFETCH(Status, reset);
    auto peer = std::make_shared<ScriptedPeer>();
    peer->answer = [&](const QByteArray& in) -> QByteArray {
        if (behaviour == QLatin1String("silent"))
            return {};
        if (behaviour == QLatin1String("echo"))
            return in;
        return QByteArray(in.size(), '\xFF');
    };
    setSerialPortFactory([&](const QString& device) { return std::make_unique<MemorySerialPort>(peer, device); });
    const TMStartResult start = TMExtendedStartSession(2, PortType::DS9097E);
    QVERIFY(start.ok());
    QCOMPARE(TMSetup(start.handle), setup);
    QCOMPARE(TMTouchReset(start.handle), reset);
    const TMByteResult slot = TMTouchByte(start.handle, 0x00);
    if (behaviour == QLatin1String("echo"))
        QCOMPARE(slot.value, 0);
    else
        QCOMPARE(slot.status, behaviour == QLatin1String("silent") ? Status::Timeout : Status::ProtocolError);
    QVERIFY(TMNext(start.handle, 0) != Status::Done);
    QCOMPARE(TMEndSession(start.handle), Status::Done);
    setSerialPortFactory({});
}

QTEST_GUILESS_MAIN(TestSerialAdapters)
#include "tst_serialadapters.moc"
