#include "AdapterFactory.h"
#include "OneWireSession.h"
#include "SimLineFixture.h"
#include "TestRegistry.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "serial/MemorySerialPort.h"

#include <QtTest>

namespace {
const QString BusError = QStringLiteral(" - Ошибка инициализации сети MicroLan");
}

// The DS9097U's serial device pulled out and plugged in again while monitoring runs: the passes go on with the
// readings' codes, the event list tells the loss and the return once each, and the readings come back without
// the session being opened again.
class TestReplug : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void unplugDuringMonitoring();
};

void TestReplug::cleanup() {
    onewire::setSerialPortFactory({});
    onewire::setSessionClock({});
    const QStringList faults = onewire::Ds2480bEmulator::takeFaultJournal();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestReplug::unplugDuringMonitoring() {
    SimLineFixture f;
    auto chip = std::make_shared<onewire::Ds2480bEmulator>(f.line);
    onewire::MemorySerialPort* serial = nullptr;
    onewire::setSerialPortFactory([&](const QString& device) {
        auto port = std::make_unique<onewire::MemorySerialPort>(chip, device);
        serial = port.get();
        return port;
    });
    onewire::setSessionClock(std::make_shared<SharedSimClock>(f.clock));
    f.options.PortType = 5;
    f.options.Port = 3;
    const int a = f.addSensor(0x28, 20.5);
    f.open();
    QVERIFY(f.state.SessionHandle > 0);
    QVERIFY(f.messages.messages.isEmpty());
    const std::int32_t handle = f.state.SessionHandle;

    f.cycle.startMonitoring();
    f.clock.advance(750);
    QCOMPARE(f.passes, 1);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 20.5f);

    serial->setUnplugged(true);
    f.clock.advance(5000 + 750);
    f.clock.advance(5000 + 750);
    QCOMPARE(f.passes, 3);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, -503.0f);
    QCOMPARE(f.view.cellText(a, 5), QStringLiteral("Error Init"));
    QCOMPARE(f.services.events, (QStringList{AdapterSession::adapterLostText(), BusError}));

    serial->setUnplugged(false);
    chip->powerOnReset(); // powered from the port, the DS2480B starts over
    f.clock.advance(5000 + 750);
    QCOMPARE(f.passes, 4);
    QCOMPARE(f.devices[std::size_t(a)].Temperature, 20.5f);
    QCOMPARE(f.services.events,
             (QStringList{AdapterSession::adapterLostText(), BusError, AdapterSession::adapterBackText()}));
    QCOMPARE(f.state.SessionHandle, handle);
    QVERIFY(f.messages.messages.isEmpty());
}

static TestRegistry::Register<TestReplug> registration;
#include "tst_replug.moc"
