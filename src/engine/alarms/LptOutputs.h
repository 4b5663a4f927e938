#pragma once

#include "LptRestingStates.h"
#include "Tables.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class PortIo;

// One parallel port the outputs have used: the byte last written to its data register and the state of each
// of the eight lines.
struct LptPortEntry {
    std::int32_t address = 0;
    std::uint8_t lastByte = 0;
    bool inUse = false;
    std::array<bool, 8> bits{}; // bit 0 first
};

// The parallel-port output lines that devices drive. Each port is read once, when it is first used; every
// later write builds on the remembered byte, so devices sharing a port keep each other's lines and a line
// already in the requested state costs no write. Lives on the UI thread for the whole run.
class LptOutputs : public LptRestingStates {
public:
    static constexpr int ActionOff = 0;
    static constexpr int ActionOn = 1;
    static constexpr int NoAction = 2;
    static constexpr std::int32_t Lpt1 = 888;
    static constexpr std::int32_t Lpt2 = 632;

    explicit LptOutputs(PortIo& io);

    // Whether outputs are switched at all: set by applyRestingStates() when a device uses them, cleared when
    // the port cannot be reached there.
    bool LptAvailable() const { return m_LptAvailable; }
    void setLptAvailable(bool available) { m_LptAvailable = available; }

    const std::vector<LptPortEntry>& LptPortCache() const { return m_LptPortCache; }

    // Back to the state before any load: one unused entry, outputs unavailable.
    void resetCache() override;

    // The cache entry of a port, created (and the port read) on first use. -1 when outputs are unavailable
    // or the port cannot be read; no entry is made then.
    int FindLptPort(std::int32_t port);

    // Switches one output line: action 1 on, 0 off, 2 leaves it alone. Nothing is written when the line is
    // already in that state or outputs are unavailable. False only when the port could not be read or
    // written; the cache then keeps what the port really holds, so the next call tries again.
    bool SetLptBit(std::int32_t port, int channel, int action);

    // The settings-file loader's last step: for every device with LptControl, in index order, outputs become
    // available and the device's temperature port (outputs 0, 1) and humidity port (outputs 2, 3) are set to
    // their LptNormal states. False when a port could not be reached: outputs are then unavailable, the
    // remaining devices are skipped and the loader shows its warning.
    bool applyRestingStates(const DeviceTable& devices) override;

    // The property page's manual switches, on a cache entry from FindLptPort(): the line's state, and a
    // toggle of it written to the port. The toggle does nothing while outputs are unavailable.
    bool bitState(int entry, int channel) const;
    bool toggleLptBit(int entry, int channel);

private:
    bool writeBit(LptPortEntry& entry, int channel, bool on);

    PortIo& m_io;
    std::vector<LptPortEntry> m_LptPortCache{1};
    bool m_LptAvailable = false;
};
