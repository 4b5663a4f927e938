#include "SimulatedLine.h"

#include "OneWireLog.h"

#include <algorithm>

namespace onewire {

SimulatedLine::SimulatedLine(std::shared_ptr<SimClock> clock, std::optional<quint32> seed)
    : m_clock(std::move(clock))
    , m_random(seed ? *seed : QRandomGenerator::global()->generate()) {}

SimulatedLine::~SimulatedLine() = default;

void SimulatedLine::addDevice(std::unique_ptr<SimulatedDevice> device) {
    std::lock_guard lock(m_mutex);
    if (device->takesPartInSlots())
        m_taking.push_back(device.get());
    m_devices.push_back(std::move(device));
}

bool SimulatedLine::removeDevice(const RomCode& rom) {
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& d) { return d->rom() == rom; });
    if (it == m_devices.end())
        return false;
    std::erase(m_taking, it->get());
    m_devices.erase(it);
    return true;
}

QList<RomCode> SimulatedLine::roms() const {
    std::lock_guard lock(m_mutex);
    QList<RomCode> list;
    for (const auto& d : m_devices)
        list.append(d->rom());
    return list;
}

bool SimulatedLine::withDevice(const RomCode& rom, const std::function<void(SimulatedDevice&)>& f) {
    std::lock_guard lock(m_mutex);
    const LineContext ctx = contextLocked(m_clock->nowUs());
    for (const auto& d : m_devices) {
        if (d->rom() == rom) {
            d->settle(ctx);
            f(*d);
            return true;
        }
    }
    return false;
}

void SimulatedLine::setLineFault(LineFault fault) {
    std::lock_guard lock(m_mutex);
    m_fault = fault;
}

SimulatedLine::LineFault SimulatedLine::lineFault() const {
    std::lock_guard lock(m_mutex);
    return m_fault;
}

LineContext SimulatedLine::contextLocked(std::int64_t nowUs) {
    return LineContext{nowUs, m_power, m_random};
}

void SimulatedLine::settleLeftOutLocked() {
    if (!m_leftOutBehind)
        return;
    m_leftOutBehind = false;
    // Only those left out: a device taking part was settled before its last slot, and settling it again after
    // the slot could judge a conversion that slot started by the power window it is about to replace.
    const LineContext ctx{m_leftOutUs, m_leftOutPower, m_random};
    for (const auto& d : m_devices) {
        if (!d->takesPartInSlots())
            d->settle(ctx);
    }
}

void SimulatedLine::replacePowerLocked(const PowerWindow& window) {
    settleLeftOutLocked();
    m_pullupActive = true;
    m_power = window;
}

void SimulatedLine::endPullupLocked(std::int64_t nowUs) {
    if (!m_pullupActive)
        return;
    m_pullupActive = false;
    m_power.untilUs = std::min(m_power.untilUs, nowUs);
}

Status SimulatedLine::reset() {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = m_clock->nowUs();
    endPullupLocked(now);
    ++m_resets;
    if (m_fault == LineFault::ShortCircuit)
        return Status::ShortCircuit;
    if (m_fault == LineFault::NoPresence)
        return Status::NoPresence;
    const LineContext ctx = contextLocked(now);
    bool presence = false;
    m_taking.clear();
    m_leftOutBehind = false;
    for (const auto& d : m_devices) {
        d->settle(ctx);
        presence = d->resetPulse(ctx) || presence;
        if (d->takesPartInSlots())
            m_taking.push_back(d.get());
    }
    return presence ? Status::Done : Status::NoPresence;
}

bool SimulatedLine::touchBit(bool bit, bool strongPullupAfter) {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = m_clock->nowUs();
    endPullupLocked(now);
    ++m_slots;
    if (m_fault == LineFault::ShortCircuit)
        return false;
    bool line = bit;
    if (m_fault == LineFault::None) {
        const LineContext ctx = contextLocked(now);
        for (SimulatedDevice* d : m_taking) {
            d->settle(ctx);
            line = d->slotDrive(ctx) && line;
        }
        for (SimulatedDevice* d : m_taking)
            d->slotSample(line, ctx);
        std::erase_if(m_taking, [](const SimulatedDevice* d) { return !d->takesPartInSlots(); });
        if (m_taking.size() < m_devices.size()) {
            // The others only wait for the next reset; their conversions and copies are settled when the power
            // changes or at that reset, as of this slot.
            m_leftOutBehind = true;
            m_leftOutUs = now;
            m_leftOutPower = m_power;
        }
    }
    if (strongPullupAfter)
        replacePowerLocked(PowerWindow{now, PowerWindow::Forever});
    return line;
}

void SimulatedLine::startStrongPullup(std::int64_t durationUs) {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = m_clock->nowUs();
    endPullupLocked(now);
    const std::int64_t until = durationUs == PowerWindow::Forever ? PowerWindow::Forever : now + durationUs;
    replacePowerLocked(PowerWindow{now, until});
}

void SimulatedLine::endStrongPullup() {
    std::lock_guard lock(m_mutex);
    endPullupLocked(m_clock->nowUs());
}

bool SimulatedLine::strongPullupActive() const {
    std::lock_guard lock(m_mutex);
    return m_pullupActive && m_power.untilUs > m_clock->nowUs();
}

int SimulatedLine::resetCount() const {
    std::lock_guard lock(m_mutex);
    return m_resets;
}

int SimulatedLine::slotCount() const {
    std::lock_guard lock(m_mutex);
    return m_slots;
}

} // namespace onewire
