#include "AdapterFactory.h"
#include "AdapterSession.h"
#include "BusThread.h"
#include "EngineFixture.h"
#include "FacadeTmexDriver.h"
#include "MeasurementCycle.h"
#include "TestRegistry.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "serial/MemorySerialPort.h"
#include "sim/LineConfig.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace onewire;

namespace {

// A serial line that takes its time: every byte written costs a few milliseconds, like a slow USB-serial
// converter in front of a DS9097U.
class SlowSerialPort : public SerialPort {
public:
    SlowSerialPort(std::unique_ptr<SerialPort> inner, int msPerByte)
        : m_inner(std::move(inner))
        , m_msPerByte(msPerByte) {}
    QString name() const override { return m_inner->name(); }
    Status open(int baudRate) override { return m_inner->open(baudRate); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    Status setBaudRate(int baudRate) override { return m_inner->setBaudRate(baudRate); }
    Status sendBreak(int durationMs) override { return m_inner->sendBreak(durationMs); }
    Status write(const QByteArray& bytes, int timeoutMs) override {
        QThread::msleep(static_cast<unsigned long>(bytes.size() * m_msPerByte));
        return m_inner->write(bytes, timeoutMs);
    }
    Status read(qsizetype count, int timeoutMs, QByteArray* out) override {
        return m_inner->read(count, timeoutMs, out);
    }
    void discardInput() override { m_inner->discardInput(); }

private:
    std::unique_ptr<SerialPort> m_inner;
    int m_msPerByte;
};

// Runs passes in fast mode through the DS9097U adapter on a slow emulated line and returns the longest gap a
// 10 ms timer on this (the UI) thread saw; -1 when the passes did not finish with the line's values.
qint64 longestUiGap(BusThread::Mode mode, int passesWanted) {
    QString error;
    const std::optional<LineConfig> config = LineConfig::parse(
        R"({"sensors": [{"family": "DS18B20", "temperature": 20.0, "resolution": 9},
                        {"family": "DS18B20", "temperature": 21.0, "resolution": 9},
                        {"family": "DS18B20", "temperature": 22.0, "resolution": 9},
                        {"family": "DS18B20", "temperature": 23.0, "resolution": 9}]})",
        &error);
    if (!config)
        return -1;
    const std::shared_ptr<SimulatedLine> line = config->build(std::make_shared<SteadyClock>());
    auto emulator = std::make_shared<Ds2480bEmulator>(line);
    setSerialPortFactory([emulator](const QString& device) {
        return std::make_unique<SlowSerialPort>(std::make_unique<MemorySerialPort>(emulator, device), 3);
    });

    EngineFixture f;
    for (const RomCode& rom : line->roms()) {
        const int d = f.addDevice(rom.family());
        rom.toInt16(std::span<std::int16_t>(f.devices[std::size_t(d)].Rom.data(), 8));
    }
    f.finishTables();
    f.options.PortType = 5;
    f.options.PortDevice = QStringLiteral("/dev/slow-emulated");
    f.options.FastMode = true;
    f.options.ConvertTime = 100;
    f.options.UpdateInterval = 0.05f;
    SystemEngineClock clock;
    EngineContext context{f.devices, f.objects, f.options, f.state, f.humidity, f.view, f.services, f.messages, clock};
    BusThread bus(std::make_unique<FacadeTmexDriver>(), clock, mode);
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
    // The session opens, and the first pass starts, from the event loop with the timer already running.
    sinceTick.start();
    ui.start();
    QTimer::singleShot(0, &session, [&session] { session.Initializing(); });
    QObject::connect(&session, &AdapterSession::initialized, &cycle, [&cycle] { cycle.startMonitoring(); });
    QElapsedTimer deadline;
    deadline.start();
    while (passes < passesWanted && deadline.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    cycle.stopMonitoring();
    ui.stop();
    longest = std::max(longest, sinceTick.elapsed()); // the gap still open when the last pass ended
    session.endSession();
    setSerialPortFactory({});
    if (passes < passesWanted)
        return -1;
    for (int i = 1; i <= 4; ++i) {
        if (f.devices[std::size_t(i)].Temperature < 20.0f || f.devices[std::size_t(i)].Temperature > 23.0f)
            return -1;
    }
    return longest;
}

} // namespace

class TestResponsiveness : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void uiNeverWaitsOnTheBus();
};

void TestResponsiveness::cleanup() {
    const QStringList faults = onewire::Ds2480bEmulator::takeFaultJournal();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestResponsiveness::uiNeverWaitsOnTheBus() {
    // A machine busy with other work can hold any thread up now and then; a window that waited on the bus would
    // show its reads in every run, so the best of three runs tells the two apart.
    qint64 threaded = -1;
    for (int run = 0; run < 3 && !(threaded >= 0 && threaded <= 50); ++run) {
        threaded = longestUiGap(BusThread::Mode::Threaded, 3);
        QVERIFY2(threaded >= 0, "passes did not complete with the line's values");
    }
    qInfo("longest UI gap: %lld ms with the bus thread", threaded);
    QVERIFY2(threaded <= 50, qPrintable(QStringLiteral("longest UI gap %1 ms").arg(threaded)));
    // The same passes with the bus work on the UI thread hold the timer up for a whole transaction: the check
    // above is able to see a waiting window.
    const qint64 inlineGap = longestUiGap(BusThread::Mode::Inline, 1);
    qInfo("longest UI gap: %lld ms with the bus work on the UI thread", inlineGap);
    QVERIFY2(inlineGap >= 100, qPrintable(QStringLiteral("longest UI gap inline %1 ms").arg(inlineGap)));
}

static TestRegistry::Register<TestResponsiveness> registration;
#include "tst_responsiveness.moc"
