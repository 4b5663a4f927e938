#include "BusMaster.h"
#include "LineRig.h"
#include "RomSearch.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "ds2480b/Ds2480bMaster.h"
#include "ds2490/Ds2490Emulator.h"
#include "ds2490/Ds2490Testing.h"
#include "ds9097e/Ds9097eEmulator.h"
#include "ds9097e/Ds9097eMaster.h"
#include "serial/MemorySerialPort.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <utility>

using namespace onewire;

namespace {

// A row of the contract: an adapter's bus master on a simulated line, reached through that adapter's emulator the
// way the program reaches the real one. The maker builds the master not yet opened; the line outlives it. To put
// another adapter under the contract, add its row to adapterRows().
using AdapterMaker = std::function<std::unique_ptr<BusMaster>(SimulatedLine&)>;
struct AdapterRow {
    const char* name;
    AdapterMaker make;
};

// The emulators hold their line by shared_ptr; here the test owns it.
std::shared_ptr<SimulatedLine> borrow(SimulatedLine& line) {
    return {&line, [](SimulatedLine*) {}};
}

const std::vector<AdapterRow>& adapterRows() {
    static const std::vector<AdapterRow> rows = {
        {"DS9097E",
         [](SimulatedLine& line) -> std::unique_ptr<BusMaster> {
             auto peer = std::make_shared<Ds9097eEmulator>(borrow(line));
             return std::make_unique<Ds9097eMaster>(std::make_unique<MemorySerialPort>(peer));
         }},
        {"DS9097U",
         [](SimulatedLine& line) -> std::unique_ptr<BusMaster> {
             auto peer = std::make_shared<Ds2480bEmulator>(borrow(line));
             return std::make_unique<Ds2480bMaster>(std::make_unique<MemorySerialPort>(peer));
         }},
        {"DS9490", [](SimulatedLine& line) { return makeEmulatedDs9490(line); }},
    };
    return rows;
}

void addAdapterColumn() {
    QTest::addColumn<int>("adapter");
    for (std::size_t i = 0; i < adapterRows().size(); ++i)
        QTest::newRow(adapterRows()[i].name) << static_cast<int>(i);
}

// Faults the DS2490 emulators of finished benches recorded; their emulators die with the bench.
QStringList& ds2490Faults() {
    static QStringList faults;
    return faults;
}

// The line and the adapter of the current row, opened and set up.
struct Bench {
    explicit Bench(const std::vector<Ds18x20::Settings>& sensors)
        : t(makeLine(sensors)) {
        QFETCH(int, adapter);
        master = adapterRows()[static_cast<std::size_t>(adapter)].make(*t.line);
    }
    ~Bench() {
        if (!master)
            return;
        master->close();
        if (const Ds2490Emulator* usb = ds2490EmulatorOf(*master))
            ds2490Faults() += usb->faults();
    }
    bool start() { return master->open() == Status::Done && master->setup() == Status::Done; }
    SimulatedLine& line() { return *t.line; }

    TestLine t;
    std::unique_ptr<BusMaster> master;
};

QByteArray matchRom(const RomCode& rom) {
    QByteArray b(1, '\x55');
    for (std::uint8_t x : rom.bytes())
        b.append(static_cast<char>(x));
    return b;
}

const QByteArray ReadScratchpad = QByteArray::fromHex("BEFFFFFFFFFFFFFFFFFF");

} // namespace

// The same transactions against every adapter, each through its emulator. An adapter passes when it gives the
// line's answers with the results the bus-master interface promises.
class TestAdapterContract : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void resetAndPresence_data() { addAdapterColumn(); }
    void resetAndPresence();
    void bits_data() { addAdapterColumn(); }
    void bits();
    void bytes_data() { addAdapterColumn(); }
    void bytes();
    void blocks_data() { addAdapterColumn(); }
    void blocks();
    void transactionLists_data() { addAdapterColumn(); }
    void transactionLists();
    void transactionListWithoutPresence_data() { addAdapterColumn(); }
    void transactionListWithoutPresence();
    void search_data() { addAdapterColumn(); }
    void search();
    void familySearch_data() { addAdapterColumn(); }
    void familySearch();
    void strongPullup_data() { addAdapterColumn(); }
    void strongPullup();
    void shortCircuit_data() { addAdapterColumn(); }
    void shortCircuit();
    void noPresence_data() { addAdapterColumn(); }
    void noPresence();
};

void TestAdapterContract::cleanup() {
    const QStringList faults = Ds2480bEmulator::takeFaultJournal() + std::exchange(ds2490Faults(), {});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestAdapterContract::resetAndPresence() {
    Bench b({thermometer(Family::DS18B20, 1, 20)});
    QCOMPARE(b.master->reset(), Status::NotOpen);
    QVERIFY(b.start());
    const int before = b.line().resetCount();
    QCOMPARE(b.master->reset(), Status::Done);
    QCOMPARE(b.line().resetCount(), before + 1);
    // Closed and opened again, the adapter works as before.
    b.master->close();
    QVERIFY(b.start());
    QCOMPARE(b.master->reset(), Status::Done);
}

// Read ROM bit by bit: the line's only device answers its ROM, least significant bit first.
void TestAdapterContract::bits() {
    const Ds18x20::Settings s = thermometer(Family::DS18S20, 3, 20);
    Bench b({s});
    QVERIFY(b.start());
    QCOMPARE(b.master->reset(), Status::Done);
    for (int i = 0; i < 8; ++i) {
        const BitResult r = b.master->touchBit(((0x33 >> i) & 1) != 0);
        QCOMPARE(r.status, Status::Done);
        QCOMPARE(r.bit, ((0x33 >> i) & 1) != 0);
    }
    for (int i = 0; i < 64; ++i) {
        const BitResult r = b.master->touchBit(true);
        QCOMPARE(r.status, Status::Done);
        QCOMPARE(r.bit, s.rom.bit(i));
    }
    // A written 0 reads back 0.
    const BitResult zero = b.master->touchBit(false);
    QCOMPARE(zero.status, Status::Done);
    QVERIFY(!zero.bit);
}

// Byte by byte: Skip ROM and Convert T, then Match ROM and Read Scratchpad with a good CRC and the temperature.
void TestAdapterContract::bytes() {
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 23.5);
    Bench b({s});
    QVERIFY(b.start());
    QCOMPARE(b.master->reset(), Status::Done);
    for (std::uint8_t x : {std::uint8_t(0xCC), std::uint8_t(0x44)}) {
        const ByteResult r = b.master->touchByte(x);
        QCOMPARE(r.status, Status::Done);
        QCOMPARE(r.value, x);
    }
    b.t.clock->advanceMs(750);
    QCOMPARE(b.master->reset(), Status::Done);
    QByteArray pad;
    for (char c : matchRom(s.rom) + ReadScratchpad) {
        const ByteResult r = b.master->touchByte(static_cast<std::uint8_t>(c));
        QCOMPARE(r.status, Status::Done);
        pad.append(static_cast<char>(r.value));
    }
    pad = pad.mid(10);
    QCOMPARE(crcOf(pad), 0);
    QCOMPARE(decodeDs18b20(pad), 23.5);
}

// Blocks: a whole transaction with its selection, and a touched block after a reset. The alarm bytes 0xE3 and
// 0xE1 travel as data, whatever they mean to an adapter's own protocol.
void TestAdapterContract::blocks() {
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 2, -10.125);
    const Ds18x20::Settings other = thermometer(Family::DS18S20, 4, 30);
    Bench b({s, other});
    QVERIFY(b.start());
    Transaction write;
    write.select = Select::Match;
    write.rom = s.rom;
    write.data = QByteArray::fromHex("4EE3E17F");
    const TransactionResult w = b.master->transaction(write);
    QCOMPARE(w.status, Status::Done);
    QCOMPARE(w.received, write.data);

    Transaction convert;
    convert.select = Select::Skip;
    convert.data = QByteArray(1, '\x44');
    QCOMPARE(b.master->transaction(convert).status, Status::Done);
    b.t.clock->advanceMs(750);

    Transaction read;
    read.select = Select::Match;
    read.rom = s.rom;
    read.data = ReadScratchpad;
    const TransactionResult r = b.master->transaction(read);
    QCOMPARE(r.status, Status::Done);
    QCOMPARE(r.received.size(), ReadScratchpad.size());
    const QByteArray pad = r.received.mid(1);
    QCOMPARE(crcOf(pad), 0);
    QCOMPARE(decodeDs18b20(pad), -10.125);
    QCOMPARE(pad.mid(2, 2).toHex(), "e3e1");

    QCOMPARE(b.master->reset(), Status::Done);
    QByteArray block = matchRom(other.rom) + ReadScratchpad;
    QCOMPARE(b.master->touchBlock(block), Status::Done);
    QCOMPARE(crcOf(block.mid(10)), 0);
    QCOMPARE(decodeDs18s20(block.mid(10)), 30.0);
}

// A pass of fast mode in one list: after the common conversion, for each thermometer the line test and its read.
// Every adapter gives what the same transactions give one by one; the DS9097U sends the list in one exchange.
void TestAdapterContract::transactionLists() {
    const std::vector<Ds18x20::Settings> sensors = {thermometer(Family::DS18B20, 1, 21.5),
                                                    thermometer(Family::DS18S20, 2, -3.5),
                                                    thermometer(Family::DS18B20, 3, 0.0625)};
    const RomCode missing = romFor(Family::DS18B20, 9);
    Bench b(sensors);
    QVERIFY(b.start());
    std::vector<Transaction> list;
    for (const RomCode& rom : {sensors[0].rom, missing, sensors[1].rom, sensors[2].rom}) {
        list.push_back({Select::None, {}, QByteArray(1, '\x01'), false});
        list.push_back({Select::Match, rom, ReadScratchpad, false});
    }
    const auto convert = [&b] {
        QCOMPARE(b.master->transaction({Select::Skip, {}, QByteArray(1, '\x44'), true}).status, Status::Done);
        b.t.clock->advanceMs(750);
    };
    convert();
    auto* ds2480b = dynamic_cast<Ds2480bMaster*>(b.master.get());
    auto* serial = ds2480b ? static_cast<MemorySerialPort*>(&ds2480b->port()) : nullptr;
    if (serial)
        serial->resetCounters();
    const std::vector<TransactionResult> together = b.master->transactions(list);
    if (serial)
        QCOMPARE(serial->turnarounds(), 1);
    QCOMPARE(together.size(), list.size());

    convert();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TransactionResult alone = b.master->transaction(list[i]);
        QCOMPARE(together[i].status, alone.status);
        QCOMPARE(together[i].received.toHex(), alone.received.toHex());
    }
    for (std::size_t i = 0; i < list.size(); i += 2)
        QCOMPARE(together[i].received.toHex(), "01"); // every line test finds the line released
    QCOMPARE(decodeDs18b20(together[1].received.mid(1)), 21.5);
    QCOMPARE(together[3].received.toHex(), "beffffffffffffffffff"); // nobody answers for the missing ROM
    QCOMPARE(decodeDs18s20(together[5].received.mid(1)), -3.5);
    QCOMPARE(decodeDs18b20(together[7].received.mid(1)), 0.0625);

    // The strong pull-up is only for the last transaction: nothing may follow it in the same list.
    list.front().strongPullupAfter = true;
    for (const TransactionResult& r : b.master->transactions(list))
        QCOMPARE(r.status, Status::InvalidArgument);
}

void TestAdapterContract::transactionListWithoutPresence() {
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 20);
    Bench b({s});
    QVERIFY(b.start());
    b.line().setLineFault(SimulatedLine::LineFault::NoPresence);
    const std::vector<TransactionResult> r = b.master->transactions({{Select::Match, s.rom, ReadScratchpad, false},
                                                                     {Select::None, {}, QByteArray(1, '\x01'), false},
                                                                     {Select::Skip, {}, QByteArray(1, '\x44'), false}});
    QCOMPARE(r.size(), std::size_t(3));
    // The reset that found nobody fails its own transaction; the others still run.
    QCOMPARE(r[0].status, Status::NoPresence);
    QVERIFY(r[0].received.isEmpty());
    QCOMPARE(r[1].status, Status::Done);
    QCOMPARE(r[1].received.toHex(), "01");
    QCOMPARE(r[2].status, Status::NoPresence);
    b.line().setLineFault(SimulatedLine::LineFault::None);
    QCOMPARE(b.master->reset(), Status::Done);
}

void TestAdapterContract::search() {
    std::vector<Ds18x20::Settings> sensors;
    for (int i = 1; i <= 5; ++i)
        sensors.push_back(thermometer(i % 2 ? Family::DS18B20 : Family::DS18S20, i, 20));
    Bench b(sensors);
    QVERIFY(b.start());
    RomSearch search;
    QList<RomCode> found;
    for (int pass = 0; pass < 10; ++pass) {
        const SearchStep step = search.next(*b.master);
        if (step.status == Status::SearchEnded)
            break;
        QCOMPARE(step.status, Status::Done);
        found.append(step.rom);
    }
    QList<RomCode> expected = b.line().roms();
    const auto byValue = [](const RomCode& x, const RomCode& y) { return x.toHex() < y.toHex(); };
    std::sort(found.begin(), found.end(), byValue);
    std::sort(expected.begin(), expected.end(), byValue);
    QCOMPARE(found, expected);
    // After the end the search starts over.
    QCOMPARE(search.next(*b.master).status, Status::Done);
}

void TestAdapterContract::familySearch() {
    Bench b({thermometer(Family::DS18S20, 1, 20), thermometer(Family::DS18B20, 2, 20),
             thermometer(Family::DS18S20, 3, 20)});
    QVERIFY(b.start());
    for (std::uint8_t family : {Family::DS18B20, Family::DS18S20}) {
        RomSearch search;
        search.setupFamily(family);
        const SearchStep step = search.next(*b.master);
        QCOMPARE(step.status, Status::Done);
        QCOMPARE(step.rom.family(), family);
    }
}

// A parasite-powered thermometer converts only with the strong pull-up after Convert T; the pull-up ends when
// asked or with the next operation. An adapter without one says so and sends the byte plainly.
void TestAdapterContract::strongPullup() {
    Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 41.0);
    s.parasite = true;
    Bench b({s});
    QVERIFY(b.start());
    if (!b.master->hasStrongPullup()) {
        QCOMPARE(b.master->startStrongPullup(), Status::NotSupported);
        QCOMPARE(b.master->reset(), Status::Done);
        QCOMPARE(b.master->touchByte(0xCC).status, Status::Done);
        const ByteResult r = b.master->touchByteStrongPullup(0x44);
        QCOMPARE(r.status, Status::Done);
        QCOMPARE(r.value, 0x44);
        QVERIFY(!b.line().strongPullupActive());
        return;
    }
    Transaction convert;
    convert.select = Select::Skip;
    convert.data = QByteArray(1, '\x44');
    convert.strongPullupAfter = true;
    QCOMPARE(b.master->transaction(convert).status, Status::Done);
    QVERIFY(b.line().strongPullupActive());
    b.t.clock->advanceMs(750);
    QCOMPARE(b.master->endStrongPullup(), Status::Done);
    QVERIFY(!b.line().strongPullupActive());
    Transaction read;
    read.select = Select::Match;
    read.rom = s.rom;
    read.data = ReadScratchpad;
    const TransactionResult r = b.master->transaction(read);
    QCOMPARE(r.status, Status::Done);
    QCOMPARE(decodeDs18b20(r.received.mid(1)), 41.0);

    // One byte with the pull-up after it; the next operation ends the pull-up first.
    QCOMPARE(b.master->reset(), Status::Done);
    QCOMPARE(b.master->touchByte(0xCC).status, Status::Done);
    const ByteResult powered = b.master->touchByteStrongPullup(0x44);
    QCOMPARE(powered.status, Status::Done);
    QCOMPARE(powered.value, 0x44);
    QVERIFY(b.line().strongPullupActive());
    QCOMPARE(b.master->reset(), Status::Done);
    QVERIFY(!b.line().strongPullupActive());
    // Now, without a byte.
    QCOMPARE(b.master->startStrongPullup(), Status::Done);
    QVERIFY(b.line().strongPullupActive());
    QCOMPARE(b.master->endStrongPullup(), Status::Done);
    QVERIFY(!b.line().strongPullupActive());
}

void TestAdapterContract::shortCircuit() {
    Bench b({thermometer(Family::DS18B20, 1, 20)});
    QVERIFY(b.start());
    b.line().setLineFault(SimulatedLine::LineFault::ShortCircuit);
    QCOMPARE(b.master->reset(), Status::ShortCircuit);
    Transaction read;
    read.select = Select::Skip;
    read.data = ReadScratchpad;
    QCOMPARE(b.master->transaction(read).status, Status::ShortCircuit);
    // The adapter itself is fine: the line answers again once the short is gone.
    b.line().setLineFault(SimulatedLine::LineFault::None);
    QCOMPARE(b.master->reset(), Status::Done);
}

void TestAdapterContract::noPresence() {
    Bench b({thermometer(Family::DS18B20, 1, 20)});
    QVERIFY(b.start());
    b.line().setLineFault(SimulatedLine::LineFault::NoPresence);
    QCOMPARE(b.master->reset(), Status::NoPresence);
    Transaction read;
    read.select = Select::Match;
    read.rom = romFor(Family::DS18B20, 1);
    read.data = ReadScratchpad;
    const TransactionResult r = b.master->transaction(read);
    QCOMPARE(r.status, Status::NoPresence);
    QVERIFY(r.received.isEmpty());
    RomSearch search;
    QCOMPARE(search.next(*b.master).status, Status::NoPresence);
    // A line without devices answers the same.
    Bench empty({});
    QVERIFY(empty.start());
    QCOMPARE(empty.master->reset(), Status::NoPresence);
}

QTEST_GUILESS_MAIN(TestAdapterContract)
#include "tst_adaptercontract.moc"
