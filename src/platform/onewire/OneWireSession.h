#pragma once

#include "BusMaster.h"
#include "RomSearch.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <vector>

namespace onewire {

class SimClock;

// The clock that paces the reopening of lost adapters in sessions made from now on (real time when none is
// set). Thread-safe.
void setSessionClock(std::shared_ptr<const SimClock> clock);

// What one driver session holds: the adapter, the ROM that TMAccess selects, the search in progress and a
// strong pull-up primed for the next byte. Not thread-safe: the facade lets one thread at a time in.
//
// When the adapter's device goes away (an operation fails with IoError) the session closes the adapter and
// counts it lost; every operation then fails with IoError, and the first one at least ReopenIntervalUs after
// the previous attempt opens and sets up the adapter again (at most one attempt a second, so that a missing
// device costs no time on each call). Losing and getting the adapter back are recorded as link events.
class OneWireSession {
public:
    enum class Level : std::int16_t { Normal = 0, StrongPullup = 1 };
    enum class LinkEvent { Lost, Back };
    static constexpr std::int64_t ReopenIntervalUs = 1000000;

    explicit OneWireSession(std::unique_ptr<BusMaster> master, std::shared_ptr<const SimClock> clock = {});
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
    // Several transactions, each with its own selection and ROM, sent as the adapter allows (on the DS9097U in
    // one exchange). The last Match ROM stays the selected ROM.
    std::vector<TransactionResult> blocks(const std::vector<Transaction>& list);

    bool adapterLost() const { return m_lost; }
    // The link events since the last call, oldest first.
    std::vector<LinkEvent> takeLinkEvents() { return std::exchange(m_linkEvents, {}); }

private:
    // Done when the adapter may be used now: open, and not lost or just got back.
    Status usable();
    // Passes st on, and takes an I/O failure as the loss of the adapter's device.
    Status watch(Status st);
    void clearLevel();

    bool m_lost = false;
    std::int64_t m_lastAttemptUs = 0;
    std::vector<LinkEvent> m_linkEvents;
    std::unique_ptr<BusMaster> m_master;
    std::shared_ptr<const SimClock> m_clock;
    bool m_open = false;
    std::optional<RomCode> m_selected;
    RomSearch m_search;
    bool m_found = false;
    bool m_primed = false;
    Level m_level = Level::Normal;
};

} // namespace onewire
