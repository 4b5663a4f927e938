// The bus master of the DS9490 adapter (DS2490 over USB), whatever the device answers: transfer results, status
// packets and data all come from the input (see AdapterScript.h). With ORVALIS_FUZZ_RECORD=<folder> the target
// records its seeds against the emulator instead.
#include "AdapterScript.h"
#include "FuzzSupport.h"
#include "ds2490/Ds2490Emulator.h"
#include "ds2490/Ds2490Master.h"
#include "sim/LineConfig.h"

#include <cstdlib>

using namespace onewire;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    if (const char* folder = std::getenv("ORVALIS_FUZZ_RECORD")) {
        const std::shared_ptr<SimulatedLine> line = LineConfig::defaultLine().build(std::make_shared<ManualClock>(0));
        std::exit(fuzz::recordSeeds(folder, [&](fuzz::RecordingScript& script) -> std::unique_ptr<BusMaster> {
            auto usb = std::make_unique<fuzz::RecordingUsb>(std::make_unique<Ds2490Emulator>(*line), script);
            return std::make_unique<Ds2490Master>(std::move(usb), 1);
        }));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<fuzz::Script> script = fuzz::readingScript(data, size);
    Ds2490Master master(std::make_unique<fuzz::ScriptedUsb>(*script), 1);
    fuzz::runOperations(master, *script);
    return 0;
}
