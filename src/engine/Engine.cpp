#include "Engine.h"

#include "TmexDriver.h"

Engine::Engine(EngineContext& context, std::unique_ptr<TmexDriver> driver, BusThread::Mode mode)
    : m_context(context)
    , m_bus(std::move(driver), context.clock, mode)
    , m_session(context, m_bus)
    , m_cycle(context, m_bus)
    , m_search(context, m_bus)
    , m_sensorConfig(context, m_bus) {}

// The parts go before the bus thread: completions still queued for them are dropped with them.
Engine::~Engine() = default;
