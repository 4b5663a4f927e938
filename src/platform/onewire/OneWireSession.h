#pragma once

#include "BusMaster.h"
#include "RomSearch.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace onewire {

// What one driver session holds: the adapter, the ROM that TMAccess selects, the search in progress and a
// strong pull-up primed for the next byte. Not thread-safe: the facade lets one thread at a time in.
class OneWireSession {
public:
    enum class Level : std::int16_t { Normal = 0, StrongPullup = 1 };

    explicit OneWireSession(std::unique_ptr<BusMaster> master);
    ~OneWireSession();

    BusMaster& master() { return *m_master; }
    bool isOpen() const { return m_open; }
    Status open();
    void close();

    Status setup();
    Status touchReset();
    void selectRom(const RomCode& rom) { m_selected = rom; }
    std::optional<RomCode> selectedRom() const { return m_selected; }
    const RomCode& foundRom() const { return m_search.lastFound(); }
    bool hasFoundRom() const { return m_found; }
    // Reset, presence and Match ROM with the selected ROM.
    Status access();
    ByteResult touchByte(std::uint8_t byte);
    // The strong pull-up: now, after the next byte, or back to normal at once.
    Status strongPullupNow();
    Status primeStrongPullupAfterNextByte();
    Status normalLevel();
    Level level() const { return m_level; }
    Status familySearchSetup(std::uint8_t family);
    Status next();
    TransactionResult block(Select select, const QByteArray& data, bool strongPullupAfter);

private:
    std::unique_ptr<BusMaster> m_master;
    bool m_open = false;
    std::optional<RomCode> m_selected;
    RomSearch m_search;
    bool m_found = false;
    bool m_primed = false;
    Level m_level = Level::Normal;
};

} // namespace onewire
