#pragma once

#include "Engine.h"
#include "EngineFixture.h"
#include "FacadeTmexDriver.h"
#include "sim/Ds18x20.h"
#include "sim/SimClock.h"
#include "sim/SimulatedLine.h"
#include "sim/SimulatedLineRegistry.h"

#include <memory>

// The simulated line's time is the test's clock: a conversion ends when the test has advanced far enough.
class SharedSimClock : public onewire::SimClock {
public:
    explicit SharedSimClock(const ManualClock& clock)
        : m_clock(clock) {}
    std::int64_t nowUs() const override { return m_clock.elapsedMs() * 1000; }

private:
    const ManualClock& m_clock;
};

// The engine on the program's 1-Wire facade and a simulated line (PortType 100) of its own port, with the bus
// jobs run inline and one clock for the timers and the line.
struct SimLineFixture : EngineFixture {
    SimLineFixture()
        : line(std::make_shared<onewire::SimulatedLine>(std::make_shared<SharedSimClock>(clock), 7u))
        , port(nextPort())
        , engine(context, std::make_unique<FacadeTmexDriver>(), BusThread::Mode::Inline)
        , session(engine.session())
        , cycle(engine.cycle())
        , search(engine.search())
        , config(engine.sensorConfig()) {
        onewire::SimulatedLineRegistry::install(port, line);
        options.PortType = 100;
        options.Port = static_cast<std::int16_t>(port);
        options.ShowGraphT = true;
        options.SaveLog = true;
        options.LogSaveMethod = 0;
        options.UpdateInterval = 5;
        QObject::connect(&cycle, &MeasurementCycle::passFinished, [this] { ++passes; });
    }
    ~SimLineFixture() {
        session.endSession();
        onewire::SimulatedLineRegistry::remove(port);
    }

    // A thermometer on the line; with inTable, its record too (returns the device index, else 0).
    int addSensor(int family, double celsius, bool inTable = true, int resolution = 12, bool parasite = false) {
        onewire::Ds18x20::Settings s;
        s.rom = onewire::RomCode::withCrc(static_cast<std::uint8_t>(family),
                                          {std::uint8_t(0x30 + serial++), 0x12, 0x7A, 0x01, 0x00, 0x00});
        s.temperature = onewire::TemperatureProfile::constant(celsius);
        s.resolution = resolution;
        s.parasite = parasite;
        line->addDevice(std::make_unique<onewire::Ds18x20>(s));
        if (!inTable)
            return 0;
        const int d = addDevice(family);
        s.rom.toInt16(std::span<std::int16_t>(devices[std::size_t(d)].Rom.data(), 8));
        return d;
    }
    onewire::RomCode romOf(int device) const {
        return *onewire::RomCode::fromInt16(std::span<const std::int16_t>(devices[std::size_t(device)].Rom.data(), 8));
    }
    void withSensor(int device, const std::function<void(onewire::Ds18x20&)>& f) {
        line->withDevice(romOf(device), [&f](onewire::SimulatedDevice& d) { f(static_cast<onewire::Ds18x20&>(d)); });
    }
    void open() {
        finishTables();
        session.Initializing();
    }
    static int nextPort() {
        static int port = 200;
        return ++port;
    }

    std::shared_ptr<onewire::SimulatedLine> line;
    int port;
    int serial = 0;
    Engine engine;
    AdapterSession& session;
    MeasurementCycle& cycle;
    DeviceSearch& search;
    SensorConfig& config;
    int passes = 0;
};
