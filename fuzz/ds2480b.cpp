// The bus master of the DS9097U adapter (DS2480B): a broken or hostile chip on the serial line, whatever it answers.
// The input scripts the operations and the answers (see AdapterScript.h). With ORVALIS_FUZZ_RECORD=<folder> the target
// records its seeds against the emulator instead.
#include "AdapterScript.h"
#include "FuzzSupport.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "ds2480b/Ds2480bMaster.h"
#include "serial/MemorySerialPort.h"
#include "sim/LineConfig.h"

#include <cstdlib>

using namespace onewire;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    if (const char* folder = std::getenv("ORVALIS_FUZZ_RECORD")) {
        const std::shared_ptr<SimulatedLine> line = LineConfig::defaultLine().build(std::make_shared<ManualClock>(0));
        std::exit(fuzz::recordSeeds(folder, [&](fuzz::RecordingScript& script) -> std::unique_ptr<BusMaster> {
            auto peer = std::make_shared<fuzz::RecordingPeer>(std::make_shared<Ds2480bEmulator>(line), script);
            return std::make_unique<Ds2480bMaster>(std::make_unique<MemorySerialPort>(peer));
        }));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<fuzz::Script> script = fuzz::readingScript(data, size);
    Ds2480bMaster master(std::make_unique<MemorySerialPort>(std::make_shared<fuzz::ScriptedPeer>(*script)));
    fuzz::runOperations(master, *script);
    return 0;
}
