#pragma once

#include "AdapterSession.h"
#include "BusThread.h"
#include "DeviceSearch.h"
#include "EngineContext.h"
#include "MeasurementCycle.h"
#include "SensorConfig.h"

#include <memory>

class TmexDriver;

// The measurement engine as a host holds it: the bus thread with its driver, the adapter session, the cycle, the
// search and the sensor configuration, all on one context. The main window and orvalis-tool monitor each own one;
// it lives on the UI thread, and the context's items outlive it.
class Engine {
public:
    Engine(EngineContext& context, std::unique_ptr<TmexDriver> driver,
           BusThread::Mode mode = BusThread::Mode::Threaded);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    EngineContext& context() { return m_context; }
    BusThread& bus() { return m_bus; }
    AdapterSession& session() { return m_session; }
    MeasurementCycle& cycle() { return m_cycle; }
    DeviceSearch& search() { return m_search; }
    SensorConfig& sensorConfig() { return m_sensorConfig; }

private:
    EngineContext& m_context;
    BusThread m_bus;
    AdapterSession m_session;
    MeasurementCycle m_cycle;
    DeviceSearch m_search;
    SensorConfig m_sensorConfig;
};
