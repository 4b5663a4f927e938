#include "ThermometerJobs.h"

#include "BusThread.h"
#include "RunningCrc.h"

#include <algorithm>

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

std::vector<ConversionRead> readAllAfterCommonConversion(BusAccess& bus,
                                                         const std::vector<TmexDriver::RomBuffer>& roms) {
    std::vector<ConversionRead> reads(roms.size());
    std::vector<std::uint8_t> readCommand(10, Command::ReadByte);
    readCommand[0] = Command::ReadScratchpad;
    std::size_t next = 0;
    while (next < roms.size()) {
        const std::size_t count = std::min(FastReadBatch, roms.size() - next);
        std::vector<TmexDriver::Block> blocks;
        blocks.reserve(2 * count);
        for (std::size_t k = 0; k < count; ++k) {
            blocks.push_back({TmexDriver::Select::None, {}, {Command::ReadSlot}, false});
            blocks.push_back({TmexDriver::Select::Match, roms[next + k], readCommand, false});
        }
        bus.driver.TMBlocks(bus.session, bus.state, blocks);
        std::size_t k = 0;
        for (; k < count; ++k) {
            const TmexDriver::Block& test = blocks[2 * k];
            const TmexDriver::Block& read = blocks[2 * k + 1];
            ConversionRead& r = reads[next + k];
            // A failed exchange reads as a line held low, as a single touched byte does.
            r.released = test.done && test.bytes[0] == 1;
            if (!r.released)
                break;
            r.selected = read.done;
            if (r.selected) {
                std::copy(read.bytes.begin() + 1, read.bytes.begin() + 9, r.scratchpad.bytes.begin());
                r.scratchpad.crcByte = read.bytes[9];
            }
        }
        if (k == count) {
            next += count;
            continue;
        }
        // As after a single failed test: a reset ends the status phase of a sensor still converting, and the next
        // device's test comes after it.
        bus.driver.TMTouchReset(bus.session);
        next += k + 1;
    }
    return reads;
}

void endStrongPullup(BusAccess& bus) {
    bus.driver.TMOneWireLevel(bus.session, 1, 0, 0);
}

bool startCommonConversion(BusAccess& bus) {
    std::vector<std::uint8_t> convert{Command::ConvertT};
    return bus.driver.TMBlock(bus.session, bus.state, TmexDriver::Select::Skip, convert, true);
}

} // namespace ThermometerJobs
