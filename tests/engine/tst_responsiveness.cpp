#include "AdapterSession.h"
#include "BusThread.h"
#include "EngineFixture.h"
#include "FakeDriver.h"
#include "MeasurementCycle.h"
#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

// An adapter that takes its time: every byte and every reset costs a few milliseconds, as a slow serial line does.
class SlowDriver : public TmexDriver {
public:
    SlowDriver(std::unique_ptr<FakeDriver> inner, int msPerByte)
        : m_inner(std::move(inner))
        , m_msPerByte(msPerByte) {}
    std::int32_t TMExtendedStartSession(std::int16_t p, std::int16_t t) override {
        return m_inner->TMExtendedStartSession(p, t);
    }
    std::int16_t TMSetup(std::int32_t s) override { return m_inner->TMSetup(s); }
    void TMEndSession(std::int32_t s) override { m_inner->TMEndSession(s); }
    void TMClose(std::int32_t s) override { m_inner->TMClose(s); }
    void TMRom(std::int32_t s, std::int32_t st, RomBuffer& rom) override { m_inner->TMRom(s, st, rom); }
    std::int16_t TMAccess(std::int32_t s, std::int32_t st) override {
        wait(10); // reset and Match ROM
        return m_inner->TMAccess(s, st);
    }
    std::int16_t TMTouchReset(std::int32_t s) override {
        wait(1);
        return m_inner->TMTouchReset(s);
    }
    std::int16_t TMTouchByte(std::int32_t s, std::int16_t b) override {
        wait(1);
        return m_inner->TMTouchByte(s, b);
    }
    void TMOneWireLevel(std::int32_t s, std::int16_t o, std::int16_t l, std::int16_t p) override {
        m_inner->TMOneWireLevel(s, o, l, p);
    }
    std::int16_t TMFamilySearchSetup(std::int32_t s, std::int32_t st, std::int16_t f) override {
        return m_inner->TMFamilySearchSetup(s, st, f);
    }
    std::int16_t TMNext(std::int32_t s, std::int32_t st) override { return m_inner->TMNext(s, st); }

private:
    void wait(int bytes) { QThread::msleep(static_cast<unsigned long>(bytes * m_msPerByte)); }
    std::unique_ptr<FakeDriver> m_inner;
    int m_msPerByte;
};

// Runs passes in fast mode on the slow adapter and returns the longest gap a 10 ms UI timer saw.
qint64 longestUiGap(BusThread::Mode mode, int passesWanted) {
    EngineFixture f;
    SystemEngineClock clock;
    EngineContext context{f.devices, f.objects, f.options, f.state, f.humidity, f.view, f.services, f.messages, clock};
    auto fake = std::make_unique<FakeDriver>(clock);
    for (int i = 0; i < 4; ++i) {
        const int s = fake->addSensor(0x28, 20.0f + float(i));
        fake->sensors[std::size_t(s)].config = fake->sensors[std::size_t(s)].eepromConfig = 0x1F; // 9 bits
        const int d = f.addDevice(0x28);
        for (int k = 0; k < 8; ++k)
            f.devices[std::size_t(d)].Rom[std::size_t(k)] = fake->sensors[std::size_t(s)].rom[std::size_t(k)];
    }
    f.finishTables();
    f.options.FastMode = true;
    f.options.ConvertTime = 100;
    f.options.UpdateInterval = 0.05f;
    // A device reads in 13 bytes and a selection: about 60 ms of bus time each, 250 ms for the pass's reads.
    BusThread bus(std::make_unique<SlowDriver>(std::move(fake), 4), clock, mode);
    AdapterSession session(context, bus);
    MeasurementCycle cycle(context, bus);
    int passes = 0;
    QObject::connect(&cycle, &MeasurementCycle::passFinished, [&passes] { ++passes; });

    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ui;
    ui.setTimerType(Qt::PreciseTimer);
    ui.setInterval(10);
    QObject::connect(&ui, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    session.Initializing();
    sinceTick.start();
    ui.start();
    // The first pass starts from the event loop, so that the timer is already running when the bus works.
    QTimer::singleShot(0, &cycle, [&cycle] { cycle.startMonitoring(); });
    QElapsedTimer deadline;
    deadline.start();
    while (passes < passesWanted && deadline.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    cycle.stopMonitoring();
    ui.stop();
    longest = std::max(longest, sinceTick.elapsed()); // the gap still open when the last pass ended
    if (passes < passesWanted)
        return -1;
    for (int i = 1; i <= 4; ++i) {
        if (f.devices[std::size_t(i)].Temperature != 20.0f + float(i - 1))
            return -2;
    }
    return longest;
}

} // namespace

class TestResponsiveness : public QObject {
    Q_OBJECT
private slots:
    void uiNeverWaitsOnTheBus();
};

void TestResponsiveness::uiNeverWaitsOnTheBus() {
    // A machine busy with other work can hold any thread up now and then; a window that waited on the bus would
    // show its 250 ms of reads in every run, so the best of three runs tells the two apart.
    qint64 threaded = -1;
    for (int run = 0; run < 3 && !(threaded >= 0 && threaded <= 50); ++run) {
        threaded = longestUiGap(BusThread::Mode::Threaded, 3);
        QVERIFY2(threaded >= 0, "passes did not complete with the right values");
    }
    QVERIFY2(threaded <= 50, qPrintable(QStringLiteral("longest UI gap %1 ms").arg(threaded)));
    // The same passes with the bus work on the UI thread hold the timer up for the whole read: the check above
    // is able to see a waiting window.
    const qint64 inlineGap = longestUiGap(BusThread::Mode::Inline, 1);
    QVERIFY2(inlineGap >= 200, qPrintable(QStringLiteral("longest UI gap inline %1 ms").arg(inlineGap)));
}

static TestRegistry::Register<TestResponsiveness> registration;
#include "tst_responsiveness.moc"
