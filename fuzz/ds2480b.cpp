// The bus master of the DS9097U adapter (DS2480B): a broken or hostile chip on the serial line, whatever it answers.
// The input scripts the operations and the answers (see AdapterScript.h). With ORVALIS_FUZZ_RECORD=<folder> the target
// records its seeds against the emulator instead.
#include "AdapterScript.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "ds2480b/Ds2480bMaster.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzz::initializeSerialTarget<onewire::Ds2480bMaster, onewire::Ds2480bEmulator>();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::runSerialInput<onewire::Ds2480bMaster>(data, size);
}
