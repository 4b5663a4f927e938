#pragma once

#include "BusMaster.h"

#include <memory>

namespace onewire {

class Ds2490Emulator;
class SimulatedLine;

// A DS9490 adapter on a DS2490 emulator over the line, not yet opened; the line must outlive it. For suites that
// run the same transactions against every adapter.
std::unique_ptr<BusMaster> makeEmulatedDs9490(SimulatedLine& line);
// The emulator behind a master made above (its faults, its transfer count); null for any other master.
Ds2490Emulator* ds2490EmulatorOf(BusMaster& master);

} // namespace onewire
