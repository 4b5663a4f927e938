#pragma once

#include "RomCode.h"

#include <QRandomGenerator>

#include <cstdint>
#include <limits>

namespace onewire {

// The last strong pull-up of the line: from fromUs until untilUs (Forever while it lasts).
struct PowerWindow {
    static constexpr std::int64_t Forever = std::numeric_limits<std::int64_t>::max();
    std::int64_t fromUs = -1;
    std::int64_t untilUs = -1;

    // Whether the strong pull-up was on for the whole of [fromTime, toTime].
    bool covers(std::int64_t fromTime, std::int64_t toTime) const {
        return fromUs >= 0 && fromUs <= fromTime && untilUs >= toTime;
    }
};

// What a device sees of the line when the line calls it.
struct LineContext {
    std::int64_t nowUs;
    const PowerWindow& power;
    QRandomGenerator& random;
};

// A slave on the simulated line, driven slot by slot. The line calls it with its lock held, so a device
// needs no locking of its own.
class SimulatedDevice {
public:
    virtual ~SimulatedDevice();

    virtual RomCode rom() const = 0;
    // Brings time-dependent state (conversions, EEPROM writes, power loss) up to ctx.nowUs.
    virtual void settle(const LineContext& ctx) = 0;
    // A reset pulse: true when the device answers it with a presence pulse.
    virtual bool resetPulse(const LineContext& ctx) = 0;
    // Start of a time slot: false when the device pulls the line low in it.
    virtual bool slotDrive(const LineContext& ctx) = 0;
    // End of the slot: the level the line had (the wired AND of master and devices).
    virtual void slotSample(bool line, const LineContext& ctx) = 0;
    // False while the device neither drives nor reads slots until the next reset (it lost a search or a
    // Match ROM, or was never selected), so the line may leave it out of the slots.
    virtual bool takesPartInSlots() const { return true; }
};

} // namespace onewire
