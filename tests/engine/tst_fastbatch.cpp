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

// The cycle's fast mode on the simulated line, either straight on it (each device's reads one by one) or through the
// DS2480B emulator on an in-memory serial port (the reads of up to FastReadBatch devices in one exchange).
struct BatchFixture : SimLineFixture {
    explicit BatchFixture(bool ds9097u) {
        options.FastMode = true;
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

} // namespace

Q_DECLARE_METATYPE(Case)

class TestFastBatch : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void readingCodes_data();
    void readingCodes();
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

static TestRegistry::Register<TestFastBatch> registration;
#include "tst_fastbatch.moc"
