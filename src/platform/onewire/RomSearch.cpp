#include "RomSearch.h"

#include "BusMaster.h"
#include "OneWireLog.h"

namespace onewire {

void RomSearch::restart() {
    m_rom = RomCode();
    m_lastDiscrepancy = 0;
    m_lastFamilyDiscrepancy = 0;
    m_lastDevice = false;
}

void RomSearch::setupFamily(std::uint8_t family) {
    m_rom = RomCode();
    m_rom[0] = family;
    m_lastDiscrepancy = 64;
    m_lastFamilyDiscrepancy = 0;
    m_lastDevice = false;
}

SearchStep RomSearch::next(BusMaster& master) {
    if (m_lastDevice) {
        restart();
        return {Status::SearchEnded, {}};
    }
    std::bitset<64> directions;
    for (int n = 1; n <= 64; ++n) {
        if (n < m_lastDiscrepancy)
            directions[n - 1] = m_rom.bit(n - 1);
        else
            directions[n - 1] = (n == m_lastDiscrepancy);
    }
    const SearchPassResult pass = master.searchPass(directions, m_command);
    if (pass.status != Status::Done) {
        restart();
        return {pass.status, {}};
    }
    if (!pass.rom.crcValid() || pass.rom.family() == 0) {
        qCDebug(lcOneWire) << "search: ROM" << pass.rom.toHex() << "fails its CRC";
        restart();
        return {Status::CrcError, pass.rom};
    }
    int lastZero = 0;
    for (int n = 1; n <= 64; ++n) {
        if (pass.discrepancies[n - 1] && !pass.rom.bit(n - 1)) {
            lastZero = n;
            if (n <= 8)
                m_lastFamilyDiscrepancy = n;
        }
    }
    m_rom = pass.rom;
    m_lastDiscrepancy = lastZero;
    if (lastZero == 0)
        m_lastDevice = true;
    return {Status::Done, m_rom};
}

} // namespace onewire
