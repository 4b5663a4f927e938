#pragma once

#include "Tables.h"

// The parallel-port side of loading the device settings file. The alarms module implements it on top of the
// port I/O driver; the loader calls it on the thread that owns the tables.
class LptRestingStates {
public:
    virtual ~LptRestingStates() = default;

    // Puts the port cache (LptPortCache) back to its initial state; called before the file is read.
    virtual void resetCache() = 0;

    // For every device 1..N with LptControl, in index order: sets LptAvailable, makes sure LptPortTemp is cached
    // and drives outputs 0 and 1 to their LptNormal states, then the same for LptPortHum with outputs 2 and 3.
    // Returns false when the port driver failed: LptAvailable is then false and the remaining devices were
    // skipped. Without any device under LptControl it touches no port and returns true.
    virtual bool applyRestingStates(const DeviceTable& devices) = 0;
};
