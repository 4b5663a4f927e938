// The bus master of the DS9097E passive adapter: the bits the UART reads back, whatever it answers. The input scripts
// the operations and the answers (see AdapterScript.h). With ORVALIS_FUZZ_RECORD=<folder> the target records its seeds
// against the emulator instead.
#include "AdapterScript.h"
#include "ds9097e/Ds9097eEmulator.h"
#include "ds9097e/Ds9097eMaster.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzz::initializeSerialTarget<onewire::Ds9097eMaster, onewire::Ds9097eEmulator>();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::runSerialInput<onewire::Ds9097eMaster>(data, size);
}
