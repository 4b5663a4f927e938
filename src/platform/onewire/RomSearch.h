#pragma once

#include "RomCode.h"
#include "Status.h"

#include <cstdint>

namespace onewire {

class BusMaster;

struct SearchStep {
    Status status = Status::SearchEnded; // Done: rom holds the next device
    RomCode rom;
};

// The ROM search of application note 187: each next() walks one path of the ROM tree and remembers the last
// discrepancy where it went the 0 way, so the next pass takes the 1 way there. Any failure, and the end of
// the tree, reset it so that the following next() starts over.
class RomSearch {
public:
    static constexpr std::uint8_t SearchRom = 0xF0;
    static constexpr std::uint8_t AlarmSearch = 0xEC;

    explicit RomSearch(std::uint8_t command = SearchRom)
        : m_command(command) {}

    void restart();
    // The next pass goes straight for devices of this family; devices of higher families follow when there
    // is none, as the ROM order has them.
    void setupFamily(std::uint8_t family);
    SearchStep next(BusMaster& master);

    const RomCode& lastFound() const { return m_rom; }
    int lastDiscrepancy() const { return m_lastDiscrepancy; }
    int lastFamilyDiscrepancy() const { return m_lastFamilyDiscrepancy; }

private:
    std::uint8_t m_command;
    RomCode m_rom;
    int m_lastDiscrepancy = 0; // 1-based bit number, 0 = none
    int m_lastFamilyDiscrepancy = 0;
    bool m_lastDevice = false;
};

} // namespace onewire
