// The simulated line's JSON configuration (the simulated adapter's "PortDevice" file and linesim's argument).
// A configuration that reads is also built and driven: each sensor converts and is read, and the line is
// searched, so that what the reader accepted is what the line can carry.
#include "FuzzSupport.h"
#include "sim/Ds18x20.h"
#include "sim/LineConfig.h"
#include "sim/SimClock.h"
#include "sim/SimulatedBusMaster.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>

using namespace onewire;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString error;
    const std::optional<LineConfig> config = LineConfig::parse(fuzz::bytesOf(data, size), &error);
    if (!config) {
        if (error.isEmpty())
            fuzz::fail("a configuration was refused without a message");
        return 0;
    }
    auto clock = std::make_shared<ManualClock>(0);
    SimulatedBusMaster master(config->build(clock), 1);
    if (master.open() != Status::Done || master.setup() != Status::Done)
        return 0;
    // A few sensors are enough to run every profile and fault the reader accepted.
    const std::size_t driven = std::min<std::size_t>(config->sensors.size(), 8);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < driven; ++i) {
            Transaction convert;
            convert.rom = config->sensors[i].rom;
            convert.data = QByteArray(1, static_cast<char>(Ds18x20::ConvertT));
            master.transaction(convert);
        }
        clock->advanceMs(750.0 + 123456.7 * round);
        for (std::size_t i = 0; i < driven; ++i) {
            Transaction read;
            read.rom = config->sensors[i].rom;
            read.data = QByteArray(1, static_cast<char>(Ds18x20::ReadScratchpad)) + QByteArray(9, '\xFF');
            master.transaction(read);
        }
        master.searchPass(std::bitset<64>(round == 1 ? ~0ULL : 0ULL), 0xF0);
    }
    master.close();
    return 0;
}
