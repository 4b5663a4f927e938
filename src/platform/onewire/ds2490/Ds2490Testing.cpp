#include "Ds2490Testing.h"

#include "Ds2490Emulator.h"
#include "Ds2490Master.h"

namespace onewire {

std::unique_ptr<BusMaster> makeEmulatedDs9490(SimulatedLine& line) {
    return std::make_unique<Ds2490Master>(std::make_unique<Ds2490Emulator>(line), 1);
}

Ds2490Emulator* ds2490EmulatorOf(BusMaster& master) {
    auto* ds2490 = dynamic_cast<Ds2490Master*>(&master);
    return ds2490 ? dynamic_cast<Ds2490Emulator*>(&ds2490->transport()) : nullptr;
}

} // namespace onewire
