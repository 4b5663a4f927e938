#pragma once

#include "AdapterSession.h"
#include "BusThread.h"
#include "EngineFixture.h"
#include "FakeDriver.h"
#include "MeasurementCycle.h"

#include <memory>

// The engine fixture with a scripted driver behind an inline bus, an opened session and the cycle.
struct CycleFixture : EngineFixture {
    CycleFixture()
        : driverOwner(std::make_unique<FakeDriver>(clock))
        , driver(*driverOwner)
        , bus(std::move(driverOwner), clock, BusThread::Mode::Inline)
        , session(context, bus)
        , cycle(context, bus) {
        options.ShowGraphT = true;
        options.SaveLog = true;
        options.LogSaveMethod = 0;
        options.UpdateInterval = 5;
        QObject::connect(&cycle, &MeasurementCycle::passFinished, [this] { ++passes; });
    }
    // A sensor on the line and its record in the table; returns the device index.
    int addSensor(int family, float temperature, int object = 1) {
        const int s = driver.addSensor(family, temperature);
        const int d = addDevice(family, object);
        for (int i = 0; i < 8; ++i)
            devices[std::size_t(d)].Rom[std::size_t(i)] = driver.sensors[std::size_t(s)].rom[std::size_t(i)];
        return d;
    }
    FakeDriver::Sensor& sensorOf(int device) { return driver.sensors[std::size_t(device - 1)]; }
    void open() {
        finishTables();
        session.Initializing();
    }

    std::unique_ptr<FakeDriver> driverOwner;
    FakeDriver& driver;
    BusThread bus;
    AdapterSession session;
    MeasurementCycle cycle;
    int passes = 0;
};
