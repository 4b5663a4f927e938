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

// The line test and the read of one device, to be sent in a list of blocks.
void appendTestAndRead(std::vector<TmexDriver::Block>& blocks, const TmexDriver::RomBuffer& rom) {
    std::vector<std::uint8_t> readCommand(10, Command::ReadByte);
    readCommand[0] = Command::ReadScratchpad;
    blocks.push_back({TmexDriver::Select::None, {}, {Command::ReadSlot}, false, false});
    blocks.push_back({TmexDriver::Select::Match, rom, std::move(readCommand), false, false});
}

// What a test and read pair gave; false when the test failed, which leaves the read unused.
bool takeTestAndRead(const TmexDriver::Block& test, const TmexDriver::Block& read, ConversionRead& r) {
    // A failed exchange reads as a line held low, as a single touched byte does.
    r.released = test.done && test.bytes[0] == 1;
    if (!r.released)
        return false;
    r.selected = read.done;
    if (r.selected) {
        std::copy(read.bytes.begin() + 1, read.bytes.begin() + 9, r.scratchpad.bytes.begin());
        r.scratchpad.crcByte = read.bytes[9];
    }
    return true;
}

} // namespace

ConversionStart startConversion(BusAccess& bus, const TmexDriver::RomBuffer& rom) {
    // The pull-up goes on the last block, right after Convert T. When the first selection fails the second still
    // goes out with it; the result is the same failed selection, and the next operation ends the pull-up as before.
    std::vector<TmexDriver::Block> blocks{{TmexDriver::Select::Match, rom, {Command::RecallE2}, false, false},
                                          {TmexDriver::Select::Match, rom, {Command::ConvertT}, true, false}};
    bus.driver.TMBlocks(bus.session, bus.state, blocks);
    ConversionStart r;
    r.selected = blocks[0].done;
    r.reselected = r.selected && blocks[1].done;
    return r;
}

ConversionRead readConversion(BusAccess& bus, const TmexDriver::RomBuffer& rom) {
    std::vector<TmexDriver::Block> blocks;
    appendTestAndRead(blocks, rom);
    bus.driver.TMBlocks(bus.session, bus.state, blocks);
    ConversionRead r;
    takeTestAndRead(blocks[0], blocks[1], r);
    endStrongPullup(bus);
    return r;
}

std::vector<ConversionRead> readAllAfterCommonConversion(BusAccess& bus,
                                                         const std::vector<TmexDriver::RomBuffer>& roms) {
    std::vector<ConversionRead> reads(roms.size());
    std::size_t next = 0;
    while (next < roms.size()) {
        const std::size_t count = std::min(FastReadBatch, roms.size() - next);
        std::vector<TmexDriver::Block> blocks;
        blocks.reserve(2 * count);
        for (std::size_t k = 0; k < count; ++k)
            appendTestAndRead(blocks, roms[next + k]);
        bus.driver.TMBlocks(bus.session, bus.state, blocks);
        std::size_t k = 0;
        while (k < count && takeTestAndRead(blocks[2 * k], blocks[2 * k + 1], reads[next + k]))
            ++k;
        if (k == count) {
            next += count;
            continue;
        }
        // A sensor still converting holds every read slot low until a reset ends its status phase; without one the
        // next device's test would fail too, and so on down the line.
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
