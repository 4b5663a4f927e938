#pragma once

#include "SimClock.h"
#include "SimulatedDevice.h"
#include "Status.h"

#include <QList>
#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace onewire {

// A 1-Wire line at the level of time slots: the master side resets it, touches bits and switches the strong
// pull-up; the devices on it answer as the wired AND of their outputs. Time comes from an injected clock.
// Every public call takes the line's lock, so a test thread may change the line while a bus thread uses it.
class SimulatedLine {
public:
    enum class LineFault {
        None,
        NoPresence,   // the line is broken off near the master: nothing answers
        ShortCircuit, // the line is held low
    };

    explicit SimulatedLine(std::shared_ptr<SimClock> clock, std::optional<quint32> seed = std::nullopt);
    ~SimulatedLine();
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    std::shared_ptr<SimClock> clock() const { return m_clock; }

    void addDevice(std::unique_ptr<SimulatedDevice> device);
    bool removeDevice(const RomCode& rom);
    QList<RomCode> roms() const;
    // Runs f on the device with this ROM, its state settled to now; false when there is none.
    bool withDevice(const RomCode& rom, const std::function<void(SimulatedDevice&)>& f);

    void setLineFault(LineFault fault);
    LineFault lineFault() const;

    // Master side. reset(): Done (presence), NoPresence or ShortCircuit.
    Status reset();
    // One slot; with strongPullupAfter the strong pull-up starts as the slot ends.
    bool touchBit(bool bit, bool strongPullupAfter = false);
    void startStrongPullup(std::int64_t durationUs = PowerWindow::Forever);
    void endStrongPullup();
    bool strongPullupActive() const;

    // Counters for tests and the linesim trace.
    int resetCount() const;
    int slotCount() const;

private:
    void endPullupLocked(std::int64_t nowUs);
    LineContext contextLocked(std::int64_t nowUs);
    void settleLeftOutLocked();
    void replacePowerLocked(const PowerWindow& window);

    mutable std::mutex m_mutex;
    std::shared_ptr<SimClock> m_clock;
    QRandomGenerator m_random;
    std::vector<std::unique_ptr<SimulatedDevice>> m_devices;
    // The devices still taking part in slots since the last reset, in line order; a slot visits only these,
    // so a selected read on a long line costs one device, not all of them.
    std::vector<SimulatedDevice*> m_taking;
    // The devices left out of slots were last settled before the slot at m_leftOutUs under m_leftOutPower;
    // they are settled to that point before the power window changes, so none misses a change of power.
    bool m_leftOutBehind = false;
    std::int64_t m_leftOutUs = 0;
    PowerWindow m_leftOutPower;
    LineFault m_fault = LineFault::None;
    PowerWindow m_power;
    bool m_pullupActive = false;
    int m_resets = 0;
    int m_slots = 0;
};

} // namespace onewire
