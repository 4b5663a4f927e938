#include "ThermometerJobs.h"

#include "BusThread.h"
#include "Crc8.h"

namespace ThermometerJobs {

std::uint8_t ScratchpadRead::crc() const {
    RunningCrc running;
    for (std::uint8_t b : bytes)
        running.feed(b);
    running.feed(crcByte);
    return running.value();
}

namespace {

std::uint8_t touch(BusAccess& bus, std::int16_t byte) {
    return static_cast<std::uint8_t>(bus.driver.TMTouchByte(bus.session, byte));
}

bool access(BusAccess& bus) {
    return bus.driver.TMAccess(bus.session, bus.state) == 1;
}

void setRom(BusAccess& bus, const TmexDriver::RomBuffer& rom) {
    TmexDriver::RomBuffer copy = rom;
    bus.driver.TMRom(bus.session, bus.state, copy);
}

} // namespace

ScratchpadRead readScratchpadBytes(BusAccess& bus) {
    ScratchpadRead r;
    touch(bus, Command::ReadScratchpad);
    for (std::uint8_t& b : r.bytes)
        b = touch(bus, Command::ReadByte);
    r.crcByte = touch(bus, Command::ReadByte);
    return r;
}

ConversionStart startConversion(BusAccess& bus, const TmexDriver::RomBuffer& rom) {
    ConversionStart r;
    setRom(bus, rom);
    r.selected = access(bus);
    if (!r.selected)
        return r;
    touch(bus, Command::RecallE2);
    r.reselected = access(bus);
    if (!r.reselected)
        return r;
    bus.driver.TMOneWireLevel(bus.session, 1, 1, 2);
    touch(bus, Command::ConvertT);
    return r;
}

ConversionRead readConversion(BusAccess& bus) {
    ConversionRead r;
    r.released = touch(bus, Command::ReadSlot) == 1;
    if (r.released) {
        r.selected = access(bus);
        if (r.selected)
            r.scratchpad = readScratchpadBytes(bus);
    }
    endStrongPullup(bus);
    return r;
}

ConversionRead readAfterCommonConversion(BusAccess& bus, const TmexDriver::RomBuffer& rom) {
    ConversionRead r;
    setRom(bus, rom);
    r.released = touch(bus, Command::ReadSlot) == 1;
    if (r.released) {
        r.selected = access(bus);
        if (r.selected)
            r.scratchpad = readScratchpadBytes(bus);
    }
    return r;
}

void endStrongPullup(BusAccess& bus) {
    bus.driver.TMOneWireLevel(bus.session, 1, 0, 0);
}

bool startCommonConversion(BusAccess& bus) {
    if (bus.driver.TMTouchReset(bus.session) != 1)
        return false;
    touch(bus, Command::SkipRom);
    bus.driver.TMOneWireLevel(bus.session, 1, 1, 2);
    touch(bus, Command::ConvertT);
    return true;
}

} // namespace ThermometerJobs
