#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The driver calls the engine makes, named and coded as the 1-Wire driver interface names them. The program
// forwards them to the 1-Wire facade; tests may script them. Called on the bus thread only.
class TmexDriver {
public:
    // One ROM byte per element, family code first.
    using RomBuffer = std::array<std::int16_t, 8>;

    virtual ~TmexDriver() = default;

    // > 0 session handle; 0 port not available; -201 driver not found. portDevice is the option "PortDevice"
    // (ours): a serial device that overrides the port number, or the simulated line's configuration file.
    virtual std::int32_t TMExtendedStartSession(std::int16_t port, std::int16_t portType,
                                                const QString& portDevice) = 0;
    // 0 failed, 1 ready, 2 ready but short circuit, 3 no network, 4 not supported.
    virtual std::int16_t TMSetup(std::int32_t session) = 0;
    virtual void TMEndSession(std::int32_t session) = 0;
    virtual void TMClose(std::int32_t session) = 0;
    // rom[0] = 0: receives the ROM of the last TMNext; otherwise the ROM TMAccess selects from now on.
    virtual void TMRom(std::int32_t session, std::int32_t state, RomBuffer& rom) = 0;
    // 1: reset, presence and selection of the current ROM done.
    virtual std::int16_t TMAccess(std::int32_t session, std::int32_t state) = 0;
    // 1: presence pulse seen.
    virtual std::int16_t TMTouchReset(std::int32_t session) = 0;
    // The byte read back in the same eight slots.
    virtual std::int16_t TMTouchByte(std::int32_t session, std::int16_t byte) = 0;
    // (1, 1, 2) arms the strong pull-up right after the next byte; (1, 0, 0) ends it.
    virtual void TMOneWireLevel(std::int32_t session, std::int16_t operation, std::int16_t level,
                                std::int16_t primed) = 0;
    // 1: the next TMNext starts at that family.
    virtual std::int16_t TMFamilySearchSetup(std::int32_t session, std::int32_t state, std::int16_t family) = 0;
    // 1: another device found.
    virtual std::int16_t TMNext(std::int32_t session, std::int32_t state) = 0;

    // A whole transaction: reset and selection (Match ROM with the ROM given to TMRom, or Skip ROM), then every
    // byte touched in place (0xFF reads); with strongPullupAfter the strong pull-up starts right after the last
    // byte. False, and nothing touched, when the selection found no presence. An adapter that can send it in one
    // go overrides this; the default is the same sequence of the calls above.
    // Select::None: no reset and no selection, the bytes continue what is going on.
    enum class Select { Match, Skip, None };
    virtual bool TMBlock(std::int32_t session, std::int32_t state, Select select, std::vector<std::uint8_t>& bytes,
                         bool strongPullupAfter);

    // Several TMBlock calls in a row, each with its own ROM for Match (given to TMRom first, so TMRom's ROM is the
    // last Match block's afterwards). done is TMBlock's result; a block that fails does not stop the next. Only the
    // last block may ask for the strong pull-up. An adapter that can send them all in one exchange overrides this;
    // the default calls TMRom and TMBlock.
    struct Block {
        Select select = Select::Match;
        RomBuffer rom{};
        std::vector<std::uint8_t> bytes;
        bool strongPullupAfter = false;
        bool done = false;
    };
    virtual void TMBlocks(std::int32_t session, std::int32_t state, std::vector<Block>& blocks);

    // The adapter's device went away (Lost) or was opened again by the driver (Back): the changes since the last
    // call, oldest first. A driver that cannot tell has none.
    enum class AdapterEvent { Lost, Back };
    virtual std::vector<AdapterEvent> takeAdapterEvents(std::int32_t session);
};

// Driver result codes the engine acts on.
namespace TmexResult {
constexpr std::int32_t DriverNotFound = -201;
constexpr std::int32_t PortNotAvailable = 0;
} // namespace TmexResult
