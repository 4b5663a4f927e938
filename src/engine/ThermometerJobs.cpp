#include "ThermometerJobs.h"

#include "BusThread.h"
#include "RunningCrc.h"

namespace ThermometerJobs {

std::uint8_t ScratchpadRead::crc() const {
    RunningCrc running;
    for (std::uint8_t b : bytes)
        running.feed(b);
    running.feed(crcByte);
    return running.value();
}

void setRom(BusAccess& bus, const TmexDriver::RomBuffer& rom) {
    TmexDriver::RomBuffer copy = rom;
    bus.driver.TMRom(bus.session, bus.state, copy);
}

bool selectAndTouch(BusAccess& bus, std::vector<std::uint8_t>& bytes, bool strongPullupAfter) {
    return bus.driver.TMBlock(bus.session, bus.state, TmexDriver::Select::Match, bytes, strongPullupAfter);
}

bool readScratchpad(BusAccess& bus, ScratchpadRead& read) {
    // The command and nine read slots in one transaction: the adapter sends it at once.
    std::vector<std::uint8_t> bytes(10, Command::ReadByte);
    bytes[0] = Command::ReadScratchpad;
    if (!selectAndTouch(bus, bytes))
        return false;
    std::copy(bytes.begin() + 1, bytes.begin() + 9, read.bytes.begin());
    read.crcByte = bytes[9];
    return true;
}

namespace {

bool lineReleased(BusAccess& bus) {
    return bus.driver.TMTouchByte(bus.session, Command::ReadSlot) == 1;
}

} // namespace

ConversionStart startConversion(BusAccess& bus, const TmexDriver::RomBuffer& rom) {
    ConversionStart r;
    setRom(bus, rom);
    std::vector<std::uint8_t> recall{Command::RecallE2};
    r.selected = selectAndTouch(bus, recall);
    if (!r.selected)
        return r;
    std::vector<std::uint8_t> convert{Command::ConvertT};
    r.reselected = selectAndTouch(bus, convert, true);
    return r;
}

ConversionRead readConversion(BusAccess& bus) {
    ConversionRead r;
    r.released = lineReleased(bus);
    if (r.released)
        r.selected = readScratchpad(bus, r.scratchpad);
    endStrongPullup(bus);
    return r;
}

ConversionRead readAfterCommonConversion(BusAccess& bus, const TmexDriver::RomBuffer& rom) {
    ConversionRead r;
    setRom(bus, rom);
    r.released = lineReleased(bus);
    if (r.released) {
        r.selected = readScratchpad(bus, r.scratchpad);
    } else {
        // A sensor that is still converting holds every read slot low until a reset ends the status phase; without
        // one the next device's test would fail too, and so on down the line.
        bus.driver.TMTouchReset(bus.session);
    }
    return r;
}

void endStrongPullup(BusAccess& bus) {
    bus.driver.TMOneWireLevel(bus.session, 1, 0, 0);
}

bool startCommonConversion(BusAccess& bus) {
    std::vector<std::uint8_t> convert{Command::ConvertT};
    return bus.driver.TMBlock(bus.session, bus.state, TmexDriver::Select::Skip, convert, true);
}

} // namespace ThermometerJobs
