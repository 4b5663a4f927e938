#pragma once

#include "Tables.h"

class EngineClock;
class EngineServices;
class EngineView;
class HumidityTable;
class MessageSink;
struct EngineState;
struct Options;

// Everything the engine's parts read and write. The host owns each item; they outlive the engine. Used on the
// UI thread only.
struct EngineContext {
    DeviceTable& devices;
    ObjectTable& objects;
    Options& options;
    EngineState& state;
    const HumidityTable& humidity;
    EngineView& view;
    EngineServices& services;
    MessageSink& messages;
    EngineClock& clock;
};
