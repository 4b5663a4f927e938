#include "AppHost.h"
#include "LineRig.h"
#include "OneWireSession.h"
#include "Options.h"
#include "PortType.h"
#include "RecordingMessages.h"
#include "TempHome.h"
#include "Tmex.h"
#include "ds2490/Ds2490Emulator.h"
#include "ds2490/Ds2490Master.h"
#include "ds2490/Ds2490Notice.h"
#include "ds2490/Ds2490Protocol.h"
#include "ds2490/Ds2490Testing.h"
#include "ds2490/LibusbTransport.h"

#include <QtTest>

using namespace onewire;
using namespace onewire::ds2490;

namespace {

QByteArray readScratchpadBlock() {
    return QByteArray::fromHex("BEFFFFFFFFFFFFFFFFFF");
}

QByteArray romBytes(const RomCode& rom) {
    return QByteArray(reinterpret_cast<const char*>(rom.bytes().data()), 8);
}

// A DS9490 on its emulator over a simulated line, opened and set up.
struct Rig {
    TestLine t;
    Ds2490Emulator* chip = nullptr;
    std::unique_ptr<Ds2490Master> master;

    explicit Rig(TestLine line)
        : t(std::move(line)) {
        auto emulator = std::make_unique<Ds2490Emulator>(*t.line);
        chip = emulator.get();
        master = std::make_unique<Ds2490Master>(std::move(emulator), 1);
    }
    Status start() {
        const Status opened = master->open();
        return opened == Status::Done ? master->setup() : opened;
    }
    TransactionResult read(const RomCode& rom) {
        return master->transaction({Select::Match, rom, readScratchpadBlock(), false});
    }
};

// The whole answer of an emulator's EP1 after the commands so far.
StatusPacket chipStatus(Ds2490Emulator& chip) {
    QByteArray packet;
    chip.interruptIn(StatusEndpoint, RegisterCount + 16, &packet);
    return StatusPacket::parse(packet);
}

} // namespace

// The DS9490 adapter on its DS2490 emulator: the 1-Wire operations, the strong pull-up, the cost in USB
// transfers, a device that is unplugged and plugged in again, the missing permission, and a real DS9490 when one
// is plugged in. Every test fails when the emulator saw a transfer that a real DS2490 would not take as meant.
class TestDs9490 : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void setupConfiguresTheChip();
    void resetReportsTheLine_data();
    void resetReportsTheLine();
    void bitsBytesAndBlocks();
    void transaction_data();
    void transaction();
    void readingCostsAtMostThreeTransfers();
    void shortPacketsFromEp3();
    void searchFindsEveryDevice();
    void familySearch();
    void searchOnEmptyOrShortedLine_data();
    void searchOnEmptyOrShortedLine();
    void strongPullupStartsRightAfterTheByte_data();
    void strongPullupStartsRightAfterTheByte();
    void startAndEndStrongPullup();
    void recoversAfterFailedTransfer_data();
    void recoversAfterFailedTransfer();
    void deviceGoneAndBack();
    void emulatorIsStrict_data();
    void emulatorIsStrict();
    void facadeOpensTheNthAdapter();
    void cannotOpenTellsOnce_data();
    void cannotOpenTellsOnce();
    void programTellsMissingPermissionOnce();
    void realDevice();

private:
    Rig& rig(TestLine line);
    std::unique_ptr<Rig> m_rig;
};

Rig& TestDs9490::rig(TestLine line) {
    m_rig = std::make_unique<Rig>(std::move(line));
    return *m_rig;
}

void TestDs9490::cleanup() {
    if (m_rig) {
        const QStringList faults = m_rig->chip->faults();
        m_rig.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    }
    setUsbTransportFactory({});
    setDs2490NoticeHandler({});
}

void TestDs9490::setupConfiguresTheChip() {
    Rig& r = rig(makeLine({thermometer(Family::DS18B20, 1, 20)}));
    QCOMPARE(r.start(), Status::Done);
    QVERIFY(r.chip->strongPullupEnabled());
    QCOMPARE(r.chip->pullupDurationCode(), PullupInfinite);
    QByteArray packet;
    QCOMPARE(r.chip->interruptIn(StatusEndpoint, 32, &packet), UsbResult::Ok);
    QCOMPARE(int(packet[SpeedAt]), int(SpeedFlexible));
    QCOMPARE(int(packet[SlewRateAt]), 3);     // 1.37 V/µs
    QCOMPARE(int(packet[Write1LowAt]), 2);    // 10 µs
    QCOMPARE(int(packet[SampleOffsetAt]), 5); // 8 µs
}

void TestDs9490::resetReportsTheLine_data() {
    QTest::addColumn<bool>("withDevice");
    QTest::addColumn<int>("fault");
    QTest::addColumn<Status>("expected");
    QTest::newRow("presence") << true << int(SimulatedLine::LineFault::None) << Status::Done;
    QTest::newRow("empty line") << false << int(SimulatedLine::LineFault::None) << Status::NoPresence;
    QTest::newRow("broken line") << true << int(SimulatedLine::LineFault::NoPresence) << Status::NoPresence;
    QTest::newRow("short circuit") << true << int(SimulatedLine::LineFault::ShortCircuit) << Status::ShortCircuit;
}

void TestDs9490::resetReportsTheLine() {
    QFETCH(bool, withDevice);
    QFETCH(int, fault);
    QFETCH(Status, expected);
    std::vector<Ds18x20::Settings> sensors;
    if (withDevice)
        sensors.push_back(thermometer(Family::DS18B20, 1, 20));
    Rig& r = rig(makeLine(sensors));
    QCOMPARE(r.start(), Status::Done);
    r.t.line->setLineFault(static_cast<SimulatedLine::LineFault>(fault));
    const int resets = r.t.line->resetCount();
    QCOMPARE(r.master->reset(), expected);
    QCOMPARE(r.t.line->resetCount(), resets + 1);
    // The next reset is not confused by the result codes of the last one.
    r.t.line->setLineFault(SimulatedLine::LineFault::None);
    QCOMPARE(r.master->reset(), withDevice ? Status::Done : Status::NoPresence);
}

void TestDs9490::bitsBytesAndBlocks() {
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 20);
    Rig& r = rig(makeLine({s}));
    QCOMPARE(r.start(), Status::Done);

    // Read ROM by single bits and bytes.
    QCOMPARE(r.master->reset(), Status::Done);
    QCOMPARE(r.master->touchByte(0x33).value, 0x33);
    QByteArray rom;
    for (int i = 0; i < 8; ++i) {
        std::uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const BitResult b = r.master->touchBit(true);
            QCOMPARE(b.status, Status::Done);
            byte |= static_cast<std::uint8_t>(b.bit << bit);
        }
        rom.append(static_cast<char>(byte));
    }
    QCOMPARE(rom.toHex(), romBytes(s.rom).toHex());
    const BitResult zero = r.master->touchBit(false);
    QCOMPARE(zero.status, Status::Done);
    QVERIFY(!zero.bit);

    // A block longer than one bulk packet: Skip ROM, Read Scratchpad, the nine bytes, then idle ones.
    QCOMPARE(r.master->reset(), Status::Done);
    QByteArray block = QByteArray::fromHex("CCBE") + QByteArray(9 + 100, '\xFF');
    QCOMPARE(r.master->touchBlock(block), Status::Done);
    QCOMPARE(block.size(), 2 + 9 + 100);
    QCOMPARE(block.left(2).toHex(), "ccbe");
    QCOMPARE(crcOf(block.mid(2, 9)), 0);
    QCOMPARE(decodeDs18b20(block.mid(2, 9)), 85.0);
    QCOMPARE(block.mid(11), QByteArray(100, '\xFF'));
}

void TestDs9490::transaction_data() {
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("fault");
    QTest::addColumn<Status>("expected");
    const int match = int(Select::Match);
    const int skip = int(Select::Skip);
    const int none = int(SimulatedLine::LineFault::None);
    QTest::newRow("match") << match << true << none << Status::Done;
    QTest::newRow("skip") << skip << true << none << Status::Done;
    QTest::newRow("match, device gone") << match << false << none << Status::NoPresence;
    QTest::newRow("skip, line broken") << skip << true << int(SimulatedLine::LineFault::NoPresence)
                                       << Status::NoPresence;
    QTest::newRow("match, short circuit")
        << match << true << int(SimulatedLine::LineFault::ShortCircuit) << Status::ShortCircuit;
    QTest::newRow("skip, short circuit") << skip << true << int(SimulatedLine::LineFault::ShortCircuit)
                                         << Status::ShortCircuit;
}

void TestDs9490::transaction() {
    QFETCH(int, select);
    QFETCH(bool, present);
    QFETCH(int, fault);
    QFETCH(Status, expected);
    const Ds18x20::Settings s = thermometer(Family::DS18S20, 2, 21.5);
    Rig& r = rig(makeLine({s}));
    QCOMPARE(r.start(), Status::Done);
    if (!present)
        r.t.line->removeDevice(s.rom);
    r.t.line->setLineFault(static_cast<SimulatedLine::LineFault>(fault));
    const TransactionResult t =
        r.master->transaction({static_cast<Select>(select), s.rom, readScratchpadBlock(), false});
    QCOMPARE(t.status, expected);
    if (expected == Status::Done) {
        QCOMPARE(t.received.size(), 10);
        QCOMPARE(crcOf(t.received.mid(1)), 0);
        QCOMPARE(decodeDs18s20(t.received.mid(1)), 85.0);
    }
}

void TestDs9490::readingCostsAtMostThreeTransfers() {
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 23.25);
    Rig& r = rig(makeLine({s, thermometer(Family::DS18B20, 2, 10)}));
    QCOMPARE(r.start(), Status::Done);
    QCOMPARE(r.master->transaction({Select::Match, s.rom, QByteArray(1, '\x44'), true}).status, Status::Done);
    r.t.clock->advanceMs(750);
    QCOMPARE(r.master->endStrongPullup(), Status::Done);

    r.chip->resetTransferCount();
    const TransactionResult t = r.read(s.rom);
    QCOMPARE(t.status, Status::Done);
    QCOMPARE(decodeDs18b20(t.received.mid(1)), 23.25);
    QVERIFY2(r.chip->transferCount() <= 3, qPrintable(QString::number(r.chip->transferCount())));
}

void TestDs9490::shortPacketsFromEp3() {
    // A chip that hands over its bytes a few at a time: the adapter waits for it and takes exactly what EP3 holds.
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 20);
    Rig& r = rig(makeLine({s}));
    QCOMPARE(r.start(), Status::Done);
    r.chip->setBulkInLimit(8);
    const TransactionResult t = r.read(s.rom);
    QCOMPARE(t.status, Status::Done);
    QCOMPARE(crcOf(t.received.mid(1)), 0);
    QByteArray block = QByteArray::fromHex("33") + QByteArray(8, '\xFF');
    QCOMPARE(r.master->reset(), Status::Done);
    QCOMPARE(r.master->touchBlock(block), Status::Done);
    QCOMPARE(block.mid(1).toHex(), romBytes(s.rom).toHex());
    // The scratchpad read through a shorted line is still told as a short circuit, not as data.
    r.t.line->setLineFault(SimulatedLine::LineFault::ShortCircuit);
    QCOMPARE(r.read(s.rom).status, Status::ShortCircuit);
}

void TestDs9490::searchFindsEveryDevice() {
    const std::vector<Ds18x20::Settings> sensors = {
        thermometer(Family::DS18B20, 1, 20), thermometer(Family::DS18S20, 2, 21), thermometer(Family::DS18B20, 3, 22),
        thermometer(Family::DS18B20, 4, 23)};
    Rig& r = rig(makeLine(sensors));
    QCOMPARE(r.start(), Status::Done);
    RomSearch search;
    QList<RomCode> found;
    r.chip->resetTransferCount();
    for (int pass = 0; pass < 10; ++pass) {
        const SearchStep step = search.next(*r.master);
        if (step.status == Status::SearchEnded)
            break;
        QCOMPARE(step.status, Status::Done);
        found.append(step.rom);
    }
    QCOMPARE(found.size(), 4);
    for (const auto& s : sensors)
        QVERIFY(found.contains(s.rom));
    // One search access per pass: EP2, the command, EP1 for the count, EP3.
    QCOMPARE(r.chip->transferCount(), 4 * 4);
}

void TestDs9490::familySearch() {
    const Ds18x20::Settings s1 = thermometer(Family::DS18S20, 2, 21);
    const Ds18x20::Settings b1 = thermometer(Family::DS18B20, 1, 20);
    const Ds18x20::Settings b2 = thermometer(Family::DS18B20, 3, 22);
    Rig& r = rig(makeLine({b1, s1, b2}));
    QCOMPARE(r.start(), Status::Done);
    OneWireSession session(makeEmulatedDs9490(*r.t.line));
    r.master->close(); // one adapter on the device at a time
    QCOMPARE(session.open(), Status::Done);
    QCOMPARE(session.setup(), Status::Done);
    QCOMPARE(session.familySearchSetup(Family::DS18B20), Status::Done);
    QList<RomCode> found;
    while (session.next() == Status::Done && session.foundRom().family() == Family::DS18B20)
        found.append(session.foundRom());
    QCOMPARE(found.size(), 2);
    QVERIFY(found.contains(b1.rom) && found.contains(b2.rom));
    QCOMPARE(session.familySearchSetup(Family::DS18S20), Status::Done);
    QCOMPARE(session.next(), Status::Done);
    QCOMPARE(session.foundRom(), s1.rom);
    const Ds2490Emulator* chip = ds2490EmulatorOf(session.master());
    QVERIFY(chip);
    QVERIFY2(chip->faults().isEmpty(), qPrintable(chip->faults().join(QLatin1String("; "))));
}

void TestDs9490::searchOnEmptyOrShortedLine_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<Status>("expected");
    QTest::newRow("no presence") << int(SimulatedLine::LineFault::NoPresence) << Status::NoPresence;
    QTest::newRow("short circuit") << int(SimulatedLine::LineFault::ShortCircuit) << Status::ShortCircuit;
}

void TestDs9490::searchOnEmptyOrShortedLine() {
    QFETCH(int, fault);
    QFETCH(Status, expected);
    Rig& r = rig(makeLine({thermometer(Family::DS18B20, 1, 20)}));
    QCOMPARE(r.start(), Status::Done);
    r.t.line->setLineFault(static_cast<SimulatedLine::LineFault>(fault));
    QCOMPARE(r.master->searchPass({}, 0xF0).status, expected);
    // Nothing is left over in the FIFOs to spoil the next operation.
    r.t.line->setLineFault(SimulatedLine::LineFault::None);
    QCOMPARE(r.master->searchPass({}, 0xF0).status, Status::Done);
    const StatusPacket status = chipStatus(*r.chip);
    QCOMPARE(status.dataIn, 0);
    QCOMPARE(status.dataOut, 0);
}

void TestDs9490::strongPullupStartsRightAfterTheByte_data() {
    QTest::addColumn<bool>("asTransaction");
    QTest::newRow("after a transaction") << true;
    QTest::newRow("after a single byte") << false;
}

void TestDs9490::strongPullupStartsRightAfterTheByte() {
    // A parasite thermometer converts only if the pull-up starts before its conversion does and holds to its end.
    QFETCH(bool, asTransaction);
    Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 19.5);
    s.parasite = true;
    Rig& r = rig(makeLine({s}));
    QCOMPARE(r.start(), Status::Done);
    if (asTransaction) {
        QCOMPARE(r.master->transaction({Select::Match, s.rom, QByteArray(1, '\x44'), true}).status, Status::Done);
    } else {
        QCOMPARE(r.master->transaction({Select::Match, s.rom, {}, false}).status, Status::Done);
        QCOMPARE(r.master->touchByteStrongPullup(0x44).status, Status::Done);
    }
    QCOMPARE(r.chip->pullupStartSlot(), r.t.line->slotCount());
    QCOMPARE(r.chip->pullupStartUs(), r.t.clock->nowUs());
    QVERIFY(r.t.line->strongPullupActive());
    QVERIFY(r.chip->pulseActive());

    // Infinite duration: still on long after the conversion, until ended.
    r.t.clock->advanceMs(2000);
    QVERIFY(r.t.line->strongPullupActive());
    QCOMPARE(r.master->endStrongPullup(), Status::Done);
    QVERIFY(!r.t.line->strongPullupActive());
    QVERIFY(!r.chip->pulseActive());
    const TransactionResult t = r.read(s.rom);
    QCOMPARE(t.status, Status::Done);
    QCOMPARE(decodeDs18b20(t.received.mid(1)), 19.5);

    // The next operation ends a pull-up that nobody ended, before it uses the line.
    QCOMPARE(r.master->transaction({Select::Match, s.rom, QByteArray(1, '\x44'), true}).status, Status::Done);
    r.t.clock->advanceMs(750);
    QCOMPARE(r.read(s.rom).status, Status::Done);
    QVERIFY(!r.t.line->strongPullupActive());
}

void TestDs9490::startAndEndStrongPullup() {
    Rig& r = rig(makeLine({thermometer(Family::DS18B20, 1, 20)}));
    QCOMPARE(r.start(), Status::Done);
    QCOMPARE(r.master->startStrongPullup(), Status::Done);
    QVERIFY(r.t.line->strongPullupActive());
    QCOMPARE(r.master->endStrongPullup(), Status::Done);
    QVERIFY(!r.t.line->strongPullupActive());
    QCOMPARE(r.master->reset(), Status::Done);
    // Ending what is not on costs nothing.
    r.chip->resetTransferCount();
    QCOMPARE(r.master->endStrongPullup(), Status::Done);
    QCOMPARE(r.chip->transferCount(), 0);
}

void TestDs9490::recoversAfterFailedTransfer_data() {
    QTest::addColumn<int>("failingTransfer"); // 0-based among the bulk out, command and bulk in of a reading
    QTest::addColumn<UsbResult>("failure");
    QTest::addColumn<Status>("expected");
    QTest::newRow("bulk out times out") << 0 << UsbResult::Timeout << Status::Timeout;
    QTest::newRow("command stalls") << 1 << UsbResult::Stall << Status::ProtocolError;
    QTest::newRow("bulk in times out") << 2 << UsbResult::Timeout << Status::Timeout;
    QTest::newRow("bulk in fails") << 2 << UsbResult::IoError << Status::IoError;
}

void TestDs9490::recoversAfterFailedTransfer() {
    // Whatever the failed transfer left in the FIFOs, the reset of the chip clears it before the next reading.
    QFETCH(int, failingTransfer);
    QFETCH(UsbResult, failure);
    QFETCH(Status, expected);
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 20);
    Rig& r = rig(makeLine({s}));
    QCOMPARE(r.start(), Status::Done);
    r.chip->failTransfer(failure, failingTransfer);
    QCOMPARE(r.read(s.rom).status, expected);
    const TransactionResult t = r.read(s.rom);
    QCOMPARE(t.status, Status::Done);
    QCOMPARE(crcOf(t.received.mid(1)), 0);
    QCOMPARE(t.received.left(1).toHex(), "be");
}

void TestDs9490::deviceGoneAndBack() {
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 20);
    Rig& r = rig(makeLine({s}));
    QCOMPARE(r.start(), Status::Done);
    QCOMPARE(r.read(s.rom).status, Status::Done);

    r.chip->setPlugged(false);
    QCOMPARE(r.read(s.rom).status, Status::IoError);
    // Gone is gone: the following operations fail at once, without waiting on USB.
    r.chip->resetTransferCount();
    QCOMPARE(r.master->reset(), Status::IoError);
    QCOMPARE(r.master->touchByte(0xFF).status, Status::IoError);
    QCOMPARE(r.master->searchPass({}, 0xF0).status, Status::IoError);
    QCOMPARE(r.master->setup(), Status::IoError);
    QCOMPARE(r.chip->transferCount(), 0);

    r.master->close();
    QCOMPARE(r.master->open(), Status::PortNotAvailable);
    r.chip->setPlugged(true);
    QCOMPARE(r.start(), Status::Done);
    const TransactionResult t = r.read(s.rom);
    QCOMPARE(t.status, Status::Done);
    QCOMPARE(crcOf(t.received.mid(1)), 0);

    // Unplugged in the middle of a strong pull-up: the close does not try to end it on a device that is gone.
    QCOMPARE(r.master->transaction({Select::Skip, {}, QByteArray(1, '\x44'), true}).status, Status::Done);
    r.chip->setPlugged(false);
    QCOMPARE(r.master->reset(), Status::IoError);
    r.master->close();
    r.chip->setPlugged(true);
    QCOMPARE(r.start(), Status::Done);
    QCOMPARE(r.master->reset(), Status::Done);
}

void TestDs9490::emulatorIsStrict_data() {
    // Each row: transfers after the adapter's own setup, as (kind, a, b, c): control (request, value, index),
    // bulk out (bytes), bulk in (length).
    QTest::addColumn<QString>("script");
    QTest::newRow("command without IM") << "comm 0x0052 0x00ff";
    QTest::newRow("unknown control command") << "control 0x0005 0";
    QTest::newRow("unknown vendor request") << "request 7 0 0";
    QTest::newRow("slew rate out of range") << "mode 0x0004 8";
    QTest::newRow("reserved pull-up duration") << "mode 0x0003 0xff";
    QTest::newRow("speed out of range") << "mode 0x0002 3";
    QTest::newRow("byte I/O with a word") << "comm 0x0053 0x0100";
    QTest::newRow("block longer than EP2 holds") << "out 4;comm 0x0075 5";
    QTest::newRow("reading more than EP3 holds") << "comm 0x0053 0x00ff;in 2";
    QTest::newRow("command while the pull-up runs") << "comm 0x0031 0;comm 0x0053 0x00ff";
    QTest::newRow("command while halted") << "control 0x0003 0;comm 0x0053 0x00ff";
    QTest::newRow("flush while running") << "control 0x0008 0";
    QTest::newRow("pull-up not enabled") << "mode 0x0000 0;comm 0x1053 0x00ff";
    QTest::newRow("only the programming pulse enabled") << "mode 0x0000 1;comm 0x1053 0x00ff";
    QTest::newRow("pulse with only the programming pulse enabled") << "mode 0x0000 1;comm 0x0031 0";
    QTest::newRow("programming pulse") << "comm 0x0039 0";
    QTest::newRow("search without reset") << "out 8;comm 0x40fd 0x01f0";
    QTest::newRow("search for two devices") << "out 8;comm 0x41fd 0x02f0";
    QTest::newRow("EP2 overflow") << "out 100;out 100";
    QTest::newRow("wrong endpoint") << "inep 0x82 1";
}

void TestDs9490::emulatorIsStrict() {
    QFETCH(QString, script);
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    auto emulator = std::make_unique<Ds2490Emulator>(*t.line);
    Ds2490Emulator* chip = emulator.get();
    Ds2490Master master(std::move(emulator), 1);
    QCOMPARE(master.open(), Status::Done);
    QCOMPARE(master.setup(), Status::Done);
    QVERIFY(chip->faults().isEmpty());
    const auto number = [](const QString& text) { return text.toUShort(nullptr, 0); };
    for (const QString& step : script.split(QLatin1Char(';'))) {
        const QStringList w = step.split(QLatin1Char(' '));
        QByteArray in;
        if (w[0] == QLatin1String("comm"))
            chip->control(VendorRequestType, CommCmd, number(w[1]), number(w[2]));
        else if (w[0] == QLatin1String("control"))
            chip->control(VendorRequestType, ControlCmd, number(w[1]), number(w[2]));
        else if (w[0] == QLatin1String("mode"))
            chip->control(VendorRequestType, ModeCmd, number(w[1]), number(w[2]));
        else if (w[0] == QLatin1String("request"))
            chip->control(VendorRequestType, static_cast<std::uint8_t>(number(w[1])), number(w[2]), number(w[3]));
        else if (w[0] == QLatin1String("out"))
            chip->bulkOut(DataOutEndpoint, QByteArray(number(w[1]), '\xFF'));
        else if (w[0] == QLatin1String("in"))
            chip->bulkIn(DataInEndpoint, number(w[1]), &in);
        else if (w[0] == QLatin1String("inep"))
            chip->bulkIn(static_cast<std::uint8_t>(number(w[1])), number(w[2]), &in);
        else
            QFAIL(qPrintable(step));
    }
    QCOMPARE(chip->faults().size(), 1);
}

void TestDs9490::facadeOpensTheNthAdapter() {
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 20);
    TestLine t = makeLine({s});
    QList<Ds2490Emulator*> chips;
    setUsbTransportFactory([&] {
        auto chip = std::make_unique<Ds2490Emulator>(*t.line);
        chips.append(chip.get());
        return chip;
    });
    // The emulator is the only DS2490: port 2 finds none.
    QCOMPARE(TMExtendedStartSession(2, PortType::DS9490).code(), TMCode::PortNotAvailable);
    const TMStartResult start = TMExtendedStartSession(1, PortType::DS9490);
    QVERIFY(start.ok());
    auto end = qScopeGuard([&] { TMEndSession(start.handle); });
    QCOMPARE(TMExtendedStartSession(1, PortType::DS9490).code(), TMCode::PortNotAvailable); // in use
    QCOMPARE(TMSetup(start.handle), TMSetupResult::Ready);
    QCOMPARE(TMNext(start.handle, 0), Status::Done);
    std::array<std::int16_t, 9> rom{};
    QCOMPARE(TMRom(start.handle, 0, rom), Status::Done);
    QCOMPARE(*RomCode::fromInt16(rom), s.rom);
    QCOMPARE(TMRom(start.handle, 0, rom), Status::Done); // now selects it
    // The engine's reading of a thermometer, through the facade: still three transfers at most.
    chips.last()->resetTransferCount();
    const TMBlockResult read = TMBlock(start.handle, Select::Match, readScratchpadBlock());
    QVERIFY(read.ok());
    QVERIFY(chips.last()->transferCount() <= 3);
    QCOMPARE(crcOf(read.received.mid(1)), 0);
    // The emulators belong to their masters: the refused ones are gone already and this one goes with the session.
    const Ds2490Emulator* chip = chips.last();
    QVERIFY2(chip->faults().isEmpty(), qPrintable(chip->faults().join(QLatin1String("; "))));
}

void TestDs9490::cannotOpenTellsOnce_data() {
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<Ds2490Notice>("notice");
    QTest::newRow("no permission") << true << Ds2490Notice::NoPermission;
    QTest::newRow("nothing plugged in") << false << Ds2490Notice::NotFound;
}

void TestDs9490::cannotOpenTellsOnce() {
    // The start is retried every 100 ms; the user reads what to do once, not at every try.
    QFETCH(bool, plugged);
    QFETCH(Ds2490Notice, notice);
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    bool denied = true;
    setUsbTransportFactory([&] {
        auto chip = std::make_unique<Ds2490Emulator>(*t.line);
        chip->setPlugged(plugged);
        chip->setAccessDenied(denied);
        return chip;
    });
    QList<Ds2490Notice> notices;
    setDs2490NoticeHandler([&](Ds2490Notice n) { notices.append(n); });
    for (int attempt = 0; attempt < 12; ++attempt)
        QCOMPARE(TMExtendedStartSession(1, PortType::DS9490).code(), TMCode::PortNotAvailable);
    QCOMPARE(notices, QList<Ds2490Notice>{notice});
    QVERIFY(ds2490NoticeText(notice).indexOf(QLatin1Char('\n')) < 0);
    if (notice == Ds2490Notice::NoPermission)
        QVERIFY(ds2490NoticeText(notice).contains(ds2490UdevRulePath()));

    if (!plugged)
        return;
    // Once the user has access the session opens; a later loss of it is told again.
    denied = false;
    const TMStartResult start = TMExtendedStartSession(1, PortType::DS9490);
    QVERIFY(start.ok());
    QCOMPARE(TMEndSession(start.handle), Status::Done);
    denied = true;
    QCOMPARE(TMExtendedStartSession(1, PortType::DS9490).code(), TMCode::PortNotAvailable);
    QCOMPARE(notices.size(), 2);
}

void TestDs9490::programTellsMissingPermissionOnce() {
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    setUsbTransportFactory([&] {
        auto chip = std::make_unique<Ds2490Emulator>(*t.line);
        chip->setAccessDenied(true);
        return chip;
    });
    TempHome home;
    Options options = Options::defaults(home.path());
    options.PortType = PortType::DS9490;
    DeviceTable devices = Tables::defaultDevices(home.path());
    ObjectTable objects = Tables::defaultObjects(home.path());
    RecordingMessages messages;
    AppHost host(options, devices, objects, home.path(), messages);
    QAbstractItemModel* events = host.eventListModel();
    int attempts = 0;
    host.watchSessionStart([&](int attempt, int) { attempts = attempt; }, [] {});
    host.initializing();
    // The start goes on retrying; the line is there after the first refusal and stays the only one.
    QTRY_COMPARE(events->rowCount(), 1);
    QTRY_VERIFY(attempts >= 3);
    host.endSession();
    QCOMPARE(events->rowCount(), 1);
    const QString line = events->index(0, 0).data().toString();
    QVERIFY2(line.endsWith(AppHost::ds9490PermissionEvent()), qPrintable(line));
    QVERIFY(line.contains(QLatin1String("60-orvalis-ds9490.rules")));
}

void TestDs9490::realDevice() {
    const int count = LibusbTransport::countDevices();
    if (count <= 0)
        QSKIP("no DS9490 (USB 04FA:2490) is plugged in");
    Ds2490Master master(std::make_unique<LibusbTransport>(), 1);
    const Status opened = master.open();
    if (opened != Status::Done)
        QSKIP("the DS9490 that is plugged in cannot be opened (permission, or another program holds it)");
    QCOMPARE(master.setup(), Status::Done);
    const Status presence = master.reset();
    QVERIFY2(presence == Status::Done || presence == Status::NoPresence, qPrintable(statusText(presence)));
    if (presence == Status::Done) {
        RomSearch search;
        const SearchStep step = search.next(master);
        QCOMPARE(step.status, Status::Done);
        QVERIFY(step.rom.crcValid());
    }
    master.close();
    QCOMPARE(master.open(), Status::Done);
    QCOMPARE(master.setup(), Status::Done);
}

QTEST_MAIN(TestDs9490)
#include "tst_ds9490.moc"
