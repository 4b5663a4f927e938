#include "TmexDriver.h"

bool TmexDriver::TMBlock(std::int32_t session, std::int32_t state, Select select, std::vector<std::uint8_t>& bytes,
                         bool strongPullupAfter) {
    if (select == Select::Match) {
        if (TMAccess(session, state) != 1)
            return false;
    } else if (select == Select::Skip) {
        if (TMTouchReset(session) != 1)
            return false;
        TMTouchByte(session, 0xCC);
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (strongPullupAfter && i + 1 == bytes.size())
            TMOneWireLevel(session, 1, 1, 2);
        bytes[i] = static_cast<std::uint8_t>(TMTouchByte(session, bytes[i]));
    }
    return true;
}

void TmexDriver::TMBlocks(std::int32_t session, std::int32_t state, std::vector<Block>& blocks) {
    for (Block& b : blocks) {
        if (b.select == Select::Match) {
            RomBuffer rom = b.rom;
            TMRom(session, state, rom);
        }
        b.done = TMBlock(session, state, b.select, b.bytes, b.strongPullupAfter);
    }
}

std::vector<TmexDriver::AdapterEvent> TmexDriver::takeAdapterEvents(std::int32_t) {
    return {};
}
