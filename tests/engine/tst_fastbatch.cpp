#include "AdapterFactory.h"
#include "SimLineFixture.h"
#include "TestRegistry.h"
#include "ThermometerJobs.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "serial/MemorySerialPort.h"

#include <QtTest>

using onewire::Ds18x20;
using onewire::SimulatedLine;

namespace {

const QString BusError = QStringLiteral(" - Ошибка инициализации сети MicroLan");

// The cycle on the simulated line, either straight on it (each transaction of a list one by one) or through the
// DS2480B emulator on an in-memory serial port (a whole list in one exchange).
struct BatchFixture : SimLineFixture {
    explicit BatchFixture(bool ds9097u, bool fast = true) {
        options.FastMode = fast;
        if (!ds9097u)
            return;
        options.PortType = 5;
        auto emulator = std::make_shared<onewire::Ds2480bEmulator>(line);
        auto slot = serial;
        onewire::setSerialPortFactory([emulator, slot](const QString& device) {
            auto memory = std::make_unique<onewire::MemorySerialPort>(emulator, device);
            *slot = memory.get();
            return memory;
        });
    }
    ~BatchFixture() {
        session.endSession();
        onewire::setSerialPortFactory({});
    }
    std::shared_ptr<onewire::MemorySerialPort*> serial = std::make_shared<onewire::MemorySerialPort*>(nullptr);
};

enum class Case { Healthy, Absent, Crc, StillConverting, NoPresenceAfterConversion, ShortAfterConversion };

// Sequential mode: sensor faults, and a line that fails while the first device converts.
enum class SequentialCase { Healthy, Absent, Crc, StillConverting, Parasite, NoPresence, ShortCircuit };

} // namespace

Q_DECLARE_METATYPE(Case)
Q_DECLARE_METATYPE(SequentialCase)

class TestFastBatch : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void readingCodes_data();
    void readingCodes();
    void sequentialReadingCodes_data();
    void sequentialReadingCodes();
};

void TestFastBatch::cleanup() {
    const QStringList faults = onewire::Ds2480bEmulator::takeFaultJournal();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestFastBatch::readingCodes_data() {
    QTest::addColumn<bool>("ds9097u");
    QTest::addColumn<Case>("fault");
    QTest::addColumn<int>("faulty"); // the device with the fault; 0 for a fault of the whole line
    // 40 thermometers: the DS9097U reads them in two exchanges, the second one from device 33 on.
    for (const bool u : {false, true}) {
        const QByteArray adapter = u ? "DS9097U" : "one by one";
        QTest::newRow(adapter + " healthy") << u << Case::Healthy << 0;
        for (const int at : {1, 17, 32, 33, 40}) {
            const QByteArray where = " at " + QByteArray::number(at);
            QTest::newRow(adapter + " absent" + where) << u << Case::Absent << at;
            QTest::newRow(adapter + " crc" + where) << u << Case::Crc << at;
            QTest::newRow(adapter + " still converting" + where) << u << Case::StillConverting << at;
        }
        QTest::newRow(adapter + " no presence after the conversion") << u << Case::NoPresenceAfterConversion << 0;
        QTest::newRow(adapter + " short after the conversion") << u << Case::ShortAfterConversion << 0;
    }
}

// Every device gets the code the cycle gives when it reads the devices one at a time, through the batched reads too.
void TestFastBatch::readingCodes() {
    QFETCH(bool, ds9097u);
    QFETCH(Case, fault);
    QFETCH(int, faulty);
    constexpr int Count = 40;
    BatchFixture f(ds9097u);
    for (int i = 1; i <= Count; ++i)
        f.addSensor(i % 3 ? 0x28 : 0x10, 10.0 + 0.5 * i);
    const Ds18x20::Fault sensorFault = fault == Case::Absent            ? Ds18x20::Fault::Absent
                                       : fault == Case::Crc             ? Ds18x20::Fault::Crc
                                       : fault == Case::StillConverting ? Ds18x20::Fault::Busy
                                                                        : Ds18x20::Fault::None;
    if (faulty > 0)
        f.withSensor(faulty, [sensorFault](Ds18x20& s) { s.setFault(sensorFault, 1.0); });
    f.open();
    f.cycle.startMonitoring();
    if (fault == Case::NoPresenceAfterConversion)
        f.line->setLineFault(SimulatedLine::LineFault::NoPresence);
    if (fault == Case::ShortAfterConversion)
        f.line->setLineFault(SimulatedLine::LineFault::ShortCircuit);
    if (ds9097u)
        (*f.serial)->resetCounters();
    f.clock.advance(750);
    QCOMPARE(f.passes, 1);

    for (int d = 1; d <= Count; ++d) {
        float expected = float(10.0 + 0.5 * d);
        switch (fault) {
        case Case::Healthy:
            break;
        case Case::Absent: // the others answer the reset; the missing one reads as all ones
        case Case::Crc:
            if (d == faulty)
                expected = -502.0f;
            break;
        case Case::StillConverting:
            // The first test sees the whole line held; the reset after it ends the sensor's status phase. The
            // stuck sensor itself still holds its power-on value, which fast mode drops.
            if (d == 1)
                expected = -502.0f;
            else if (d == faulty)
                expected = -500.0f;
            break;
        case Case::NoPresenceAfterConversion:
            expected = -503.0f;
            break;
        case Case::ShortAfterConversion:
            expected = -502.0f;
            break;
        }
        QCOMPARE(f.devices[std::size_t(d)].Temperature, expected);
    }
    const int reds = fault == Case::Healthy                                                            ? 0
                     : fault == Case::NoPresenceAfterConversion || fault == Case::ShortAfterConversion ? Count
                                                                                                       : 1;
    QCOMPARE(f.view.lamps.count(LampColour::Red), reds);
    // The read phase logs nothing: the bus line belongs to the conversion's reset.
    QVERIFY(f.services.events.isEmpty());
    if (ds9097u && fault != Case::ShortAfterConversion) {
        // One exchange per batch of reads. A sensor still converting fails the first test: that batch is dropped
        // after the first device, and the reset takes one more exchange.
        const int batches = (Count + int(ThermometerJobs::FastReadBatch) - 1) / int(ThermometerJobs::FastReadBatch);
        QCOMPARE((*f.serial)->turnarounds(), batches + (fault == Case::StillConverting ? 2 : 0));
    }
    if (ds9097u)
        QVERIFY((*f.serial)->turnarounds() <= 2 * Count);
}

void TestFastBatch::sequentialReadingCodes_data() {
    QTest::addColumn<bool>("ds9097u");
    QTest::addColumn<SequentialCase>("fault");
    QTest::addColumn<int>("faulty"); // the device with the fault; 0 for a fault of the whole line
    for (const bool u : {false, true}) {
        const QByteArray adapter = u ? "DS9097U" : "one by one";
        QTest::newRow(adapter + " healthy") << u << SequentialCase::Healthy << 0;
        for (const int at : {1, 3, 6}) {
            const QByteArray where = " at " + QByteArray::number(at);
            QTest::newRow(adapter + " absent" + where) << u << SequentialCase::Absent << at;
            QTest::newRow(adapter + " crc" + where) << u << SequentialCase::Crc << at;
            QTest::newRow(adapter + " still converting" + where) << u << SequentialCase::StillConverting << at;
            QTest::newRow(adapter + " parasite power" + where) << u << SequentialCase::Parasite << at;
        }
        QTest::newRow(adapter + " no presence") << u << SequentialCase::NoPresence << 0;
        QTest::newRow(adapter + " short circuit") << u << SequentialCase::ShortCircuit << 0;
    }
}

// Each device's code, lamp and event as the cycle gives them when every driver call goes out on its own, with the
// conversion start and the read sent as one list each; on the DS9097U that is two exchanges per thermometer.
void TestFastBatch::sequentialReadingCodes() {
    QFETCH(bool, ds9097u);
    QFETCH(SequentialCase, fault);
    QFETCH(int, faulty);
    constexpr int Count = 6;
    BatchFixture f(ds9097u, false);
    for (int i = 1; i <= Count; ++i) {
        f.addSensor(i % 3 ? 0x28 : 0x10, 10.0 + 0.5 * i, true, 12, fault == SequentialCase::Parasite && i == faulty);
    }
    const Ds18x20::Fault sensorFault = fault == SequentialCase::Absent            ? Ds18x20::Fault::Absent
                                       : fault == SequentialCase::Crc             ? Ds18x20::Fault::Crc
                                       : fault == SequentialCase::StillConverting ? Ds18x20::Fault::Busy
                                                                                  : Ds18x20::Fault::None;
    if (faulty > 0)
        f.withSensor(faulty, [sensorFault](Ds18x20& s) { s.setFault(sensorFault, 1.0); });
    f.open();
    if (ds9097u)
        (*f.serial)->resetCounters();
    f.cycle.startMonitoring();
    // The line fails while the first device converts: its read finds it so, and every later device's selection.
    if (fault == SequentialCase::NoPresence)
        f.line->setLineFault(SimulatedLine::LineFault::NoPresence);
    if (fault == SequentialCase::ShortCircuit)
        f.line->setLineFault(SimulatedLine::LineFault::ShortCircuit);
    f.clock.advance(Count * 750);
    QCOMPARE(f.passes, 1);

    for (int d = 1; d <= Count; ++d) {
        float expected = float(10.0 + 0.5 * d);
        switch (fault) {
        case SequentialCase::Healthy:
        case SequentialCase::Parasite: // the pull-up after Convert T keeps it converting
            break;
        case SequentialCase::Absent: // the others answer the reset; the missing one reads as all ones
        case SequentialCase::Crc:
            if (d == faulty)
                expected = -502.0f;
            break;
        case SequentialCase::StillConverting: // the line test fails; the next device's reset ends the status phase
            if (d == faulty)
                expected = -501.0f;
            break;
        case SequentialCase::NoPresence:
            expected = -503.0f;
            break;
        case SequentialCase::ShortCircuit: // a shorted line fails the test, then every selection
            expected = d == 1 ? -501.0f : -503.0f;
            break;
        }
        QCOMPARE(f.devices[std::size_t(d)].Temperature, expected);
    }
    const bool lineFault = fault == SequentialCase::NoPresence || fault == SequentialCase::ShortCircuit;
    const bool sensorFailed =
        fault == SequentialCase::Absent || fault == SequentialCase::Crc || fault == SequentialCase::StillConverting;
    QCOMPARE(f.view.lamps.count(LampColour::Red), lineFault ? Count : sensorFailed ? 1 : 0);
    // Only a selection before the conversion logs the bus line, once until the next success.
    QCOMPARE(f.services.events, lineFault ? QStringList{BusError} : QStringList{});
    if (ds9097u) {
        // One exchange starts a device's conversion and one reads it; a device whose selection fails before the
        // conversion has no read.
        const int reads = lineFault ? 1 : Count;
        QCOMPARE((*f.serial)->turnarounds(), Count + reads);
    }
}

static TestRegistry::Register<TestFastBatch> registration;
#include "tst_fastbatch.moc"
