#include "CycleFixture.h"
#include "TestRegistry.h"

#include <QtTest>

#include <chrono>
#include <semaphore>

Q_DECLARE_METATYPE(FakeDriver::Fault)

namespace {
const QString BusError = QStringLiteral(" - Ошибка инициализации сети MicroLan");
const QString Off = QStringLiteral("Выкл.");
} // namespace

class TestCycle : public QObject {
    Q_OBJECT
private slots:
    void sequentialPass();
    void fastPass();
    void readingCodes_data();
    void readingCodes();
    void unselectableRom_data();
    void unselectableRom();
    void busErrorLoggedOnceUntilSuccess_data();
    void busErrorLoggedOnceUntilSuccess();
    void reread85Sequential();
    void drop85Fast();
    void unchangedPassWritesNothing();
    void waitBetweenPasses_data();
    void waitBetweenPasses();
    void zeroIntervalsDoNotHalt_data();
    void zeroIntervalsDoNotHalt();
    void stopWhileConverting_data();
    void stopWhileConverting();
    void noEnabledDevice();
    void stopWhileBusJobRuns_data();
    void stopWhileBusJobRuns();
};

void TestCycle::sequentialPass() {
    CycleFixture f;
    f.options.setRoundTo(2);
    const int a = f.addSensor(0x28, 21.5f);
    const int b = f.addSensor(0x10, -3.5f);
    const int c = f.addSensor(0x28, 25.0625f);
    f.devices[std::size_t(c)].Enabled = false;
    const int d = f.addSensor(0x28, 0.125f);
    f.open();
    f.cycle.startMonitoring();
    // One conversion at a time: after the first ConvertTime only the first device is read.
    f.clock.advance(749);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, -500.0f);
    f.clock.advance(1);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 21.5f);
    QCOMPARE(f.devices[std::size_t(b)].Temperature, -500.0f);
    f.clock.advance(1500);
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.devices[std::size_t(b)].Temperature, -3.5f);
    QCOMPARE(f.devices[std::size_t(d)].Temperature, 0.125f);
    QCOMPARE(f.devices[std::size_t(c)].Temperature, -500.0f);
    QCOMPARE(f.view.cellText(a, 5), QStringLiteral("21.50"));
    QCOMPARE(f.view.cellText(b, 5), QStringLiteral("-3.50"));
    QCOMPARE(f.view.cellText(c, 5), Off);
    QCOMPARE(f.view.cellText(d, 5), QStringLiteral("0.13"));
    QCOMPARE(f.view.lamps, (QList<LampColour>{LampColour::Green, LampColour::Blank, LampColour::Green,
                                              LampColour::Blank, LampColour::Green, LampColour::Blank}));
    QCOMPARE(f.view.graphPoints, 1);
    QCOMPARE(f.services.dataLog, QStringList{QString()});
    QCOMPARE(f.services.stamp, QDateTime(QDate(2024, 3, 1), QTime(12, 0, 2, 250)));
    QVERIFY(f.services.events.isEmpty());
    // Each device: select, Recall E2, select, pull-up armed, Convert T; then line test, select, Read Scratchpad.
    QCOMPARE(f.driver.touched.mid(0, 14),
             (QList<std::int16_t>{0xB8, 0x44, 0x01, 0xBE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xB8}));
    QCOMPARE(f.driver.calls.mid(1, 2),
             (QStringList{QStringLiteral("TMOneWireLevel 1 1 2"), QStringLiteral("TMOneWireLevel 1 0 0")}));
    // The next pass starts UpdateInterval after this one ended.
    QVERIFY(f.cycle.isWaiting());
    f.clock.advance(4999);
    QVERIFY(f.cycle.isWaiting());
    f.clock.advance(1);
    QVERIFY(!f.cycle.isWaiting());
    f.clock.advance(2250);
    QCOMPARE(f.passes, 2);
}

void TestCycle::fastPass() {
    CycleFixture f;
    f.options.FastMode = true;
    const int a = f.addSensor(0x10, 18.0f);
    const int b = f.addSensor(0x28, 19.25f);
    const int c = f.addSensor(0x28, 5.0f);
    f.devices[std::size_t(b)].Enabled = false;
    f.open();
    f.cycle.startMonitoring();
    // One common conversion: Skip ROM, pull-up, Convert T.
    QCOMPARE(f.driver.touched, (QList<std::int16_t>{0xCC, 0x44}));
    QCOMPARE(f.view.lamps, QList<LampColour>{LampColour::Green});
    f.clock.advance(750);
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 18.0f);
    QCOMPARE(f.devices[std::size_t(c)].Temperature, 5.0f);
    QCOMPARE(f.view.cellText(b, 5), Off);
    QCOMPARE(f.driver.touched.count(0x44), 1);
    QCOMPARE(f.driver.touched.count(0xBE), 2);
    QCOMPARE(f.driver.calls.last(), QStringLiteral("TMOneWireLevel 1 0 0"));
    QCOMPARE(f.view.lamps, (QList<LampColour>{LampColour::Green, LampColour::Blank, LampColour::Blank}));
    QCOMPARE(f.services.stamp.time(), QTime(12, 0, 0, 750));
}

void TestCycle::readingCodes_data() {
    QTest::addColumn<bool>("fast");
    QTest::addColumn<FakeDriver::Fault>("fault");
    QTest::addColumn<float>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("sequential absent") << false << FakeDriver::Fault::Absent << -503.0f << QStringLiteral("Error Init");
    QTest::newRow("sequential crc") << false << FakeDriver::Fault::Crc << -502.0f
                                    << QStringLiteral("Sensor Read Error");
    QTest::newRow("sequential busy") << false << FakeDriver::Fault::Busy << -501.0f << QStringLiteral("Busy");
    QTest::newRow("sequential dead line")
        << false << FakeDriver::Fault::Dead << -502.0f << QStringLiteral("Sensor Read Error");
    QTest::newRow("fast absent") << true << FakeDriver::Fault::Absent << -503.0f << QStringLiteral("Error Init");
    QTest::newRow("fast crc") << true << FakeDriver::Fault::Crc << -502.0f << QStringLiteral("Sensor Read Error");
    QTest::newRow("fast dead line") << true << FakeDriver::Fault::Dead << -502.0f
                                    << QStringLiteral("Sensor Read Error");
}

void TestCycle::readingCodes() {
    QFETCH(bool, fast);
    QFETCH(FakeDriver::Fault, fault);
    QFETCH(float, code);
    QFETCH(QString, text);
    CycleFixture f;
    f.options.FastMode = fast;
    const int good = f.addSensor(0x28, 22.0f);
    const int bad = f.addSensor(0x10, 23.0f);
    f.sensorOf(bad).fault = fault;
    f.open();
    f.cycle.startMonitoring();
    f.clock.advance(2000);
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.devices[std::size_t(good)].Temperature, 22.0f);
    QCOMPARE(f.devices[std::size_t(bad)].Temperature, code);
    QCOMPARE(f.view.cellText(bad, 5), text);
    QCOMPARE(f.view.lamps.last(), LampColour::Red);
    QVERIFY(f.services.calls.contains(QStringLiteral("RaiseReadError %1").arg(bad)));
    // Only a failed selection is a bus error for the event list.
    QCOMPARE(f.services.events, code == -503.0f && !fast ? QStringList{BusError} : QStringList{});
    // Repaired, the device reads again.
    f.sensorOf(bad).fault = FakeDriver::Fault::None;
    f.clock.advance(5000 + 2000);
    QCOMPARE(f.passes, 2);
    QCOMPARE(f.devices[std::size_t(bad)].Temperature, 23.0f);
}

void TestCycle::unselectableRom_data() {
    QTest::addColumn<bool>("fast");
    QTest::addColumn<QList<int>>("rom");
    const QList<int> family0{0x00, 0x21, 0x5A, 0x3C, 0x01, 0x00, 0x00, 0x9E};
    const QList<int> zero(8, 0);
    const QList<int> outOfRange{0x28, 0x121, 0x5A, 0x3C, 0x01, 0x00, 0x00, 0x9E};
    QTest::newRow("sequential, family byte 0") << false << family0;
    QTest::newRow("sequential, ROM never set") << false << zero;
    QTest::newRow("sequential, byte out of range") << false << outOfRange;
    QTest::newRow("fast, family byte 0") << true << family0;
    QTest::newRow("fast, byte out of range") << true << outOfRange;
}

void TestCycle::unselectableRom() {
    QFETCH(bool, fast);
    QFETCH(QList<int>, rom);
    CycleFixture f;
    f.options.FastMode = fast;
    const int a = f.addSensor(0x28, 22.0f);
    const int z = f.addDevice(0x28);
    for (int i = 0; i < 8; ++i)
        f.devices[std::size_t(z)].Rom[std::size_t(i)] = std::int16_t(rom[i]);
    const int b = f.addSensor(0x10, 23.0f);
    f.open();
    f.cycle.startMonitoring();
    f.clock.advance(2000);
    QCOMPARE(f.passes, 1);
    // Such a ROM would leave the previous device selected: the device answers nothing, and shows no other's value.
    QCOMPARE(f.devices[std::size_t(z)].Temperature, -503.0f);
    QCOMPARE(f.view.cellText(z, 5), QStringLiteral("Error Init"));
    QVERIFY(f.services.calls.contains(QStringLiteral("RaiseReadError %1").arg(z)));
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 22.0f);
    QCOMPARE(f.devices[std::size_t(b)].Temperature, 23.0f);
    // Nothing went out on the bus for it: two scratchpads read, two conversions in sequential mode, and no bus
    // error in the event list.
    QCOMPARE(f.driver.touched.count(0xBE), 2);
    QCOMPARE(f.driver.touched.count(0x44), fast ? 1 : 2);
    QVERIFY(f.services.events.isEmpty());
}

void TestCycle::busErrorLoggedOnceUntilSuccess_data() {
    QTest::addColumn<bool>("fast");
    QTest::newRow("sequential") << false;
    QTest::newRow("fast") << true;
}

void TestCycle::busErrorLoggedOnceUntilSuccess() {
    QFETCH(bool, fast);
    CycleFixture f;
    f.options.FastMode = fast;
    const int a = f.addSensor(0x28, 22.0f);
    const int b = f.addSensor(0x28, 23.0f);
    f.open();
    f.driver.noPresence = true;
    f.cycle.startMonitoring();
    f.clock.advance(5000 + 2000);
    QCOMPARE(f.passes, 2);
    QCOMPARE(f.services.events, QStringList{BusError});
    QCOMPARE(f.devices[std::size_t(a)].Temperature, -503.0f);
    QCOMPARE(f.devices[std::size_t(b)].Temperature, -503.0f);
    QCOMPARE(f.view.cellText(b, 5), QStringLiteral("Error Init"));
    QCOMPARE(f.view.lamps.last(), LampColour::Red);
    // A success clears the flag: the next failure is logged again.
    f.driver.noPresence = false;
    f.clock.advance(5000 + 2000);
    QCOMPARE(f.passes, 3);
    QVERIFY(!f.state.BusErrorLogged);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 22.0f);
    f.driver.noPresence = true;
    f.clock.advance(5000 + 2000);
    QCOMPARE(f.services.events, (QStringList{BusError, BusError}));
}

void TestCycle::reread85Sequential() {
    CycleFixture f;
    const int a = f.addSensor(0x28, 85.0f);
    const int b = f.addSensor(0x28, 20.0f);
    f.devices[std::size_t(a)].Temperature = 20.0f;
    f.open();
    f.cycle.startMonitoring();
    f.clock.advance(750);
    // The first 85.0 is held back; the window stays free for a second, then the device is read again.
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 20.0f);
    QCOMPARE(f.driver.touched.count(0x44), 1);
    f.clock.advance(999);
    QCOMPARE(f.driver.touched.count(0x44), 1);
    f.clock.advance(1);
    QCOMPARE(f.driver.touched.count(0x44), 2);
    f.clock.advance(750);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 85.0f);
    f.clock.advance(750);
    QCOMPARE(f.devices[std::size_t(b)].Temperature, 20.0f);
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.clock.elapsedMs(), 3250);
    // 85.0 near the stored value is taken at once.
    f.sensorOf(a).temperature = 84.0f;
    f.clock.advance(5000 + 1500);
    f.sensorOf(a).temperature = 85.0f;
    const int converts = f.driver.touched.count(0x44);
    f.clock.advance(5000 + 1500);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 85.0f);
    QCOMPARE(f.driver.touched.count(0x44), converts + 2);
}

void TestCycle::drop85Fast() {
    CycleFixture f;
    f.options.FastMode = true;
    f.options.LogSaveMethod = 1;
    const int a = f.addSensor(0x28, 85.0f);
    f.devices[std::size_t(a)].Temperature = 20.0f;
    f.open();
    f.cycle.startMonitoring();
    f.clock.advance(750);
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 20.0f);
    // Dropped, yet the pass counts as changed.
    QVERIFY(f.state.PassChanged);
    QCOMPARE(f.services.dataLog.size(), 1);
}

void TestCycle::unchangedPassWritesNothing() {
    CycleFixture f;
    f.options.LogSaveMethod = 1;
    f.cycle.setGraphChangesOnly(true);
    const int a = f.addSensor(0x28, 22.0f);
    f.open();
    f.cycle.startMonitoring();
    f.clock.advance(750);
    QCOMPARE(f.services.dataLog.size(), 1);
    QCOMPARE(f.view.graphPoints, 1);
    const int writes = f.view.cellWrites;
    f.clock.advance(5000 + 750);
    QCOMPARE(f.passes, 2);
    QVERIFY(!f.state.PassChanged);
    QCOMPARE(f.services.dataLog.size(), 1);
    QCOMPARE(f.view.graphPoints, 1);
    QCOMPARE(f.view.cellText(a, 5), QStringLiteral("22.0000"));
    // Only the end-of-pass columns are rewritten, never the unchanged value.
    QCOMPARE(f.view.cellWrites - writes, 3);
    // With every pass logged and charted, the unchanged pass still gets its line and point.
    f.options.LogSaveMethod = 0;
    f.cycle.setGraphChangesOnly(false);
    f.clock.advance(5000 + 750);
    QCOMPARE(f.services.dataLog.size(), 2);
    QCOMPARE(f.view.graphPoints, 2);
}

void TestCycle::waitBetweenPasses_data() {
    QTest::addColumn<float>("interval");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("1 s: one timer interval") << 1.0f << 1000;
    QTest::newRow("1.5 s: 50 ms ticks") << 1.5f << 1500;
    QTest::newRow("1.52 s: first tick after") << 1.52f << 1550;
    QTest::newRow("0.25 s") << 0.25f << 250;
    QTest::newRow("0.0005 s rounds to even 0, kept at 1 ms") << 0.0005f << 1;
}

void TestCycle::waitBetweenPasses() {
    QFETCH(float, interval);
    QFETCH(int, waitMs);
    CycleFixture f;
    f.options.UpdateInterval = interval;
    f.addSensor(0x28, 22.0f);
    f.open();
    f.cycle.startMonitoring();
    f.clock.advance(750);
    QCOMPARE(f.passes, 1);
    const int converts = f.driver.touched.count(0x44);
    f.clock.advance(waitMs - 1);
    QCOMPARE(f.driver.touched.count(0x44), converts);
    f.clock.advance(1);
    QCOMPARE(f.driver.touched.count(0x44), converts + 1);
}

void TestCycle::zeroIntervalsDoNotHalt_data() {
    QTest::addColumn<int>("convertTime");
    QTest::addColumn<float>("interval");
    QTest::newRow("ConvertTime 0") << 0 << 5.0f;
    QTest::newRow("UpdateInterval 0") << 750 << 0.0f;
    QTest::newRow("both 0") << 0 << 0.0f;
    QTest::newRow("negative") << -10 << -1.0f;
}

void TestCycle::zeroIntervalsDoNotHalt() {
    QFETCH(int, convertTime);
    QFETCH(float, interval);
    CycleFixture f;
    f.options.ConvertTime = static_cast<std::int16_t>(convertTime);
    f.options.UpdateInterval = interval;
    f.addSensor(0x28, 22.0f);
    f.open();
    f.cycle.startMonitoring();
    f.clock.advance(12000);
    QVERIFY(f.passes >= 3);
}

void TestCycle::stopWhileConverting_data() {
    QTest::addColumn<bool>("fast");
    QTest::newRow("sequential") << false;
    QTest::newRow("fast") << true;
}

void TestCycle::stopWhileConverting() {
    QFETCH(bool, fast);
    CycleFixture f;
    f.options.FastMode = fast;
    const int a = f.addSensor(0x28, 22.0f);
    f.open();
    f.cycle.startMonitoring();
    f.clock.advance(100);
    f.cycle.stopMonitoring();
    const QStringList levels = f.driver.calls;
    f.clock.advance(10000);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, -500.0f);
    QCOMPARE(f.passes, 0);
    QVERIFY(!f.clock.anyTimerEnabled());
    // The line level is left as it was.
    QCOMPARE(f.driver.calls, levels);
    // Started again, the pass runs from the first device.
    f.cycle.startMonitoring();
    f.clock.advance(750);
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 22.0f);
}

void TestCycle::noEnabledDevice() {
    CycleFixture f;
    const int a = f.addSensor(0x28, 22.0f);
    const int b = f.addSensor(0x10, 22.0f);
    f.devices[std::size_t(a)].Enabled = false;
    f.devices[std::size_t(b)].Enabled = false;
    f.open();
    f.cycle.startMonitoring();
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.view.cellText(a, 5), Off);
    QCOMPARE(f.view.cellText(b, 5), Off);
    QVERIFY(f.driver.touched.isEmpty());

    CycleFixture g;
    g.options.FastMode = true;
    const int c = g.addSensor(0x28, 22.0f);
    g.devices[std::size_t(c)].Enabled = false;
    g.open();
    g.cycle.startMonitoring();
    QCOMPARE(g.driver.touched, (QList<std::int16_t>{0xCC, 0x44}));
    QVERIFY(!g.view.hasCellText(c, 5));
    g.clock.advance(750);
    QCOMPARE(g.passes, 1);
    QCOMPARE(g.view.cellText(c, 5), Off);
}

namespace {

// Holds the bus thread inside the next transaction until the test lets it go.
class GatedDriver : public FakeDriver {
public:
    using FakeDriver::FakeDriver;
    bool TMBlock(std::int32_t session, std::int32_t state, Select select, std::vector<std::uint8_t>& bytes,
                 bool strongPullupAfter) override {
        reached.release();
        go.acquire();
        return FakeDriver::TMBlock(session, state, select, bytes, strongPullupAfter);
    }
    // Standard semaphores rather than QSemaphore: their ordering is visible to ThreadSanitizer.
    std::counting_semaphore<> reached{0};
    std::counting_semaphore<> go{0};
};

} // namespace

void TestCycle::stopWhileBusJobRuns_data() {
    QTest::addColumn<bool>("fast");
    QTest::newRow("sequential, selection fails") << false;
    QTest::newRow("fast, reset fails") << true;
}

void TestCycle::stopWhileBusJobRuns() {
    // Stop comes while the bus still works on the pass's first job, which fails. Its result belongs to the
    // stopped pass: no reading code, no alarm, no event line, the lamp stays as Stop left it and the pass is not
    // finished.
    QFETCH(bool, fast);
    EngineFixture f;
    f.options.FastMode = fast;
    auto owner = std::make_unique<GatedDriver>(f.clock);
    GatedDriver& driver = *owner;
    const int s = driver.addSensor(0x28, 22.0f);
    driver.sensors[std::size_t(s)].fault = FakeDriver::Fault::Absent;
    driver.noPresence = fast;
    const int a = f.addDevice(0x28);
    for (int i = 0; i < 8; ++i)
        f.devices[std::size_t(a)].Rom[std::size_t(i)] = driver.sensors[std::size_t(s)].rom[std::size_t(i)];
    f.finishTables();
    BusThread bus(std::move(owner), f.clock, BusThread::Mode::Threaded);
    AdapterSession session(f.context, bus);
    MeasurementCycle cycle(f.context, bus);
    session.Initializing();
    QTRY_COMPARE(f.state.SessionHandle, 1);
    int passes = 0;
    QObject::connect(&cycle, &MeasurementCycle::passFinished, [&passes] { ++passes; });

    cycle.startMonitoring();
    QVERIFY(driver.reached.try_acquire_for(std::chrono::seconds(10)));
    cycle.stopMonitoring();
    const QList<LampColour> lampsAtStop = f.view.lamps;
    driver.go.release(100);
    QTRY_COMPARE(bus.pendingJobs(), 0);
    QCoreApplication::processEvents();

    QCOMPARE(f.devices[std::size_t(a)].Temperature, -500.0f);
    QVERIFY(f.services.calls.isEmpty());
    QVERIFY(f.services.events.isEmpty());
    QVERIFY(f.services.dataLog.isEmpty());
    QCOMPARE(f.view.lamps, lampsAtStop);
    QCOMPARE(passes, 0);
    QVERIFY(!cycle.isWaiting());
}

static TestRegistry::Register<TestCycle> registration;
#include "tst_cycle.moc"
