// The bus master of the DS9490 adapter (DS2490 over USB), whatever the device answers: transfer results, status
// packets and data all come from the input (see AdapterScript.h). With ORVALIS_FUZZ_RECORD=<folder> the target
// records its seeds against the emulator instead.
#include "AdapterScript.h"
#include "ds2490/Ds2490Emulator.h"
#include "ds2490/Ds2490Master.h"
#include "sim/SimulatedLine.h"

using namespace onewire;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzz::initializeAdapterTarget(
        [](const std::shared_ptr<SimulatedLine>& line, fuzz::RecordingScript& script) -> std::unique_ptr<BusMaster> {
            auto usb = std::make_unique<fuzz::RecordingUsb>(std::make_unique<Ds2490Emulator>(*line), script);
            return std::make_unique<Ds2490Master>(std::move(usb), 1);
        });
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::runAdapterInput(data, size, [](fuzz::Script& script) -> std::unique_ptr<BusMaster> {
        return std::make_unique<Ds2490Master>(std::make_unique<fuzz::ScriptedUsb>(script), 1);
    });
}
