#include "AdapterFactory.h"
#include "LineRig.h"
#include "Tmex.h"
#include "ds2480b/Ds2480bCommands.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "ds2480b/Ds2480bMaster.h"
#include "serial/MemorySerialPort.h"

#include <QtTest>

using namespace onewire;

namespace {

// A port that cannot go faster than 9600 baud, as some USB-serial converters.
class SlowPort : public MemorySerialPort {
public:
    using MemorySerialPort::MemorySerialPort;
    Status setBaudRate(int baudRate) override {
        return baudRate > 9600 ? Status::IoError : MemorySerialPort::setBaudRate(baudRate);
    }
};

// A chip that ignores a change of its rate and stays at 9600 baud: what reaches it at another rate is noise to it,
// and it answers nothing.
class FixedRatePeer : public SerialPeer {
public:
    explicit FixedRatePeer(std::shared_ptr<Ds2480bEmulator> chip)
        : m_chip(std::move(chip)) {}
    QByteArray receive(const QByteArray& bytes, int baud) override {
        if (baud != 9600 && baud != 4800)
            return {};
        QByteArray kept = bytes;
        kept.replace(QByteArray(1, static_cast<char>(ds2480b::configWrite(ds2480b::BaudRate, 3))), QByteArray());
        return kept.isEmpty() ? QByteArray() : m_chip->receive(kept, baud);
    }
    void breakReceived() override { m_chip->breakReceived(); }

private:
    std::shared_ptr<Ds2480bEmulator> m_chip;
};

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<SerialPeer>)

// The DS9097U after detection: 115200 baud when the chip and the port both follow, else 9600, silently.
class TestDs2480bBaud : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void rateAfterDetection_data();
    void rateAfterDetection();
    void emulatorAnswersAtTheNewRate();
    void reconnectStartsAt9600();
};

void TestDs2480bBaud::cleanup() {
    setSerialPortFactory({});
    const QStringList faults = Ds2480bEmulator::takeFaultJournal();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestDs2480bBaud::rateAfterDetection_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("rate");
    QTest::newRow("both follow") << QStringLiteral("plain") << 115200;
    QTest::newRow("the port does not follow") << QStringLiteral("slow port") << 9600;
    QTest::newRow("the adapter does not follow") << QStringLiteral("fixed chip") << 9600;
}

void TestDs2480bBaud::rateAfterDetection() {
    QFETCH(QString, setUp);
    QFETCH(int, rate);
    const Ds18x20::Settings s = thermometer(Family::DS18B20, 1, 24.5);
    TestLine t = makeLine({s});
    auto chip = std::make_shared<Ds2480bEmulator>(t.line);
    std::shared_ptr<SerialPeer> peer = chip;
    if (setUp == QLatin1String("fixed chip"))
        peer = std::make_shared<FixedRatePeer>(chip);
    MemorySerialPort* serial = nullptr;
    setSerialPortFactory([&](const QString& device) -> std::unique_ptr<SerialPort> {
        std::unique_ptr<MemorySerialPort> port = setUp == QLatin1String("slow port")
                                                     ? std::make_unique<SlowPort>(peer, device)
                                                     : std::make_unique<MemorySerialPort>(peer, device);
        serial = port.get();
        return port;
    });
    const TMStartResult start = TMExtendedStartSession(3, PortType::DS9097U);
    QVERIFY(start.ok());
    // Nothing tells the user which rate it came to: setup is ready either way.
    QCOMPARE(TMSetup(start.handle), TMSetupResult::Ready);
    QCOMPARE(serial->baudRate(), rate);
    QCOMPARE(chip->baudRate(), rate);
    std::array<std::int16_t, 9> rom{};
    s.rom.toInt16(rom);
    QCOMPARE(TMRom(start.handle, 0, rom), Status::Done);
    QVERIFY(TMBlock(start.handle, Select::Skip, QByteArray(1, '\x44'), true).ok());
    t.clock->advanceMs(750);
    const TMBlockResult r = TMBlock(start.handle, Select::Match, QByteArray::fromHex("BEFFFFFFFFFFFFFFFFFF"));
    QVERIFY(r.ok());
    QCOMPARE(crcOf(r.received.mid(1)), 0);
    QCOMPARE(decodeDs18b20(r.received.mid(1)), 24.5);
    // Detection again, after a failure, comes back to the same rate.
    QCOMPARE(TMSetup(start.handle), TMSetupResult::Ready);
    QCOMPARE(serial->baudRate(), rate);
    QCOMPARE(TMEndSession(start.handle), Status::Done);
}

void TestDs2480bBaud::emulatorAnswersAtTheNewRate() {
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    Ds2480bEmulator chip(t.line);
    const auto raise = static_cast<char>(ds2480b::configWrite(ds2480b::BaudRate, 3));
    const auto readBack = static_cast<char>(ds2480b::configRead(ds2480b::BaudRate));
    chip.receive(QByteArray(1, '\xC1'), 9600);
    // The answer goes out at 115200 while the host still listens at 9600: it never arrives.
    QCOMPARE(chip.receive(QByteArray(1, raise), 9600), QByteArray());
    QCOMPARE(chip.baudRate(), 115200);
    QCOMPARE(chip.receive(QByteArray(1, readBack), 115200).toHex(), "06");
    QVERIFY(chip.faults().isEmpty());

    // A host that stays at 9600, or sends on after the change in the same write, is flagged.
    chip.receive(QByteArray(1, readBack), 9600);
    QCOMPARE(chip.faults().size(), 1);
    chip.breakReceived();
    QCOMPARE(chip.baudRate(), 9600);
    chip.receive(QByteArray(1, '\xC1'), 9600);
    chip.receive(QByteArray(1, raise) + readBack, 9600);
    QCOMPARE(chip.faults().size(), 2);
    Ds2480bEmulator::takeFaultJournal();

    // On a pseudo-terminal the rate is not known: the answer comes, at whatever rate the host now reads.
    Ds2480bEmulator pty(t.line);
    pty.receive(QByteArray(1, '\xC1'), 0);
    QCOMPARE(pty.receive(QByteArray(1, raise), 0).toHex(), "76");
    QCOMPARE(pty.baudRate(), 115200);
}

void TestDs2480bBaud::reconnectStartsAt9600() {
    // The adapter loses its power with the port: after the device comes back, detection starts at 9600 again and
    // raises the rate anew.
    TestLine t = makeLine({thermometer(Family::DS18B20, 1, 20)});
    auto chip = std::make_shared<Ds2480bEmulator>(t.line);
    Ds2480bMaster master(std::make_unique<MemorySerialPort>(chip));
    auto& serial = static_cast<MemorySerialPort&>(master.port());
    QCOMPARE(master.open(), Status::Done);
    QCOMPARE(master.setup(), Status::Done);
    QCOMPARE(master.baudRate(), 115200);
    master.close();
    chip->powerOnReset();
    QCOMPARE(master.open(), Status::Done);
    QCOMPARE(serial.baudRate(), 9600);
    QCOMPARE(master.setup(), Status::Done);
    QCOMPARE(serial.baudRate(), 115200);
    QCOMPARE(master.reset(), Status::Done);
}

QTEST_GUILESS_MAIN(TestDs2480bBaud)
#include "tst_ds2480bbaud.moc"
