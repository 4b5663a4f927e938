#pragma once

#include <cstdint>

// The program-wide state of the measurement engine. Lives for the whole run beside the tables and the options;
// read and written on the UI thread only.
struct EngineState {
    // Set by the Start command, cleared by Stop; the cycle checks it before it touches the bus.
    bool MonitoringOn = false;
    // Index in the device table of the device being read; 0 at the start of a pass.
    int CurrentDevice = 0;
    // Cleared at the start of a pass, set whenever a delivery changes a stored value.
    bool PassChanged = false;
    // The bus-error line is already in the event list; cleared by the next successful selection or reset.
    bool BusErrorLogged = false;
    // An 85.0 reading is being read again; the next 85.0 is then taken as it stands.
    bool Retry85 = false;
    // Handle of the adapter session: -1 before it is opened, then the driver's last answer (> 0 is open).
    std::int32_t SessionHandle = -1;
};
