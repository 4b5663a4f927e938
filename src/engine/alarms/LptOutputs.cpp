#include "LptOutputs.h"

#include "EngineLog.h"
#include "system/PortIo.h"

namespace {

bool validChannel(int channel) {
    return channel >= 0 && channel < 8;
}

} // namespace

LptOutputs::LptOutputs(PortIo& io)
    : m_io(io) {}

void LptOutputs::resetCache() {
    m_LptPortCache.assign(1, LptPortEntry{});
    m_LptAvailable = false;
}

int LptOutputs::FindLptPort(std::int32_t port) {
    if (!m_LptAvailable)
        return -1;
    for (std::size_t i = 0; i < m_LptPortCache.size(); ++i) {
        if (m_LptPortCache[i].inUse && m_LptPortCache[i].address == port)
            return static_cast<int>(i);
    }
    const std::optional<std::uint8_t> current = m_io.readData(port);
    if (!current) {
        qCWarning(lcEngine) << "parallel port" << port << "cannot be read";
        return -1;
    }
    LptPortEntry entry;
    entry.address = port;
    entry.lastByte = *current;
    entry.inUse = true;
    for (int bit = 0; bit < 8; ++bit)
        entry.bits[static_cast<std::size_t>(bit)] = (*current >> bit) & 1;
    if (!m_LptPortCache.front().inUse) {
        m_LptPortCache.front() = entry;
        return 0;
    }
    m_LptPortCache.push_back(entry);
    return static_cast<int>(m_LptPortCache.size()) - 1;
}

bool LptOutputs::SetLptBit(std::int32_t port, int channel, int action) {
    if (!m_LptAvailable || action == NoAction)
        return true;
    const int e = FindLptPort(port);
    if (e < 0)
        return false;
    if (!validChannel(channel)) {
        qCWarning(lcEngine) << "output line" << channel << "does not exist; nothing switched";
        return true;
    }
    LptPortEntry& entry = m_LptPortCache[static_cast<std::size_t>(e)];
    const bool on = entry.bits[static_cast<std::size_t>(channel)];
    // A line that is on is switched off by any action but "on"; a line that is off is switched on by any
    // action but "off".
    if (on && action == ActionOn)
        return true;
    if (!on && action == ActionOff)
        return true;
    return writeBit(entry, channel, !on);
}

bool LptOutputs::writeBit(LptPortEntry& entry, int channel, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << channel);
    const auto byte = static_cast<std::uint8_t>(on ? entry.lastByte | mask : entry.lastByte & ~mask);
    if (!m_io.writeData(entry.address, byte)) {
        qCWarning(lcEngine) << "parallel port" << entry.address << "cannot be written";
        return false;
    }
    entry.lastByte = byte;
    entry.bits[static_cast<std::size_t>(channel)] = on;
    return true;
}

bool LptOutputs::applyRestingStates(const DeviceTable& devices) {
    for (std::size_t i = 1; i < devices.size(); ++i) {
        const DeviceRecord& d = devices[i];
        if (!d.LptControl)
            continue;
        m_LptAvailable = true;
        const std::array<std::pair<std::int32_t, std::size_t>, 2> ports{{{d.LptPortTemp, 0}, {d.LptPortHum, 2}}};
        for (const auto& [port, first] : ports) {
            bool ok = FindLptPort(port) >= 0;
            for (std::size_t k = first; ok && k < first + 2; ++k)
                ok = SetLptBit(port, d.LptChannel[k], d.LptNormal[k]);
            if (!ok) {
                m_LptAvailable = false;
                return false;
            }
        }
    }
    return true;
}

bool LptOutputs::bitState(int entry, int channel) const {
    if (entry < 0 || static_cast<std::size_t>(entry) >= m_LptPortCache.size() || !validChannel(channel))
        return false;
    return m_LptPortCache[static_cast<std::size_t>(entry)].bits[static_cast<std::size_t>(channel)];
}

bool LptOutputs::toggleLptBit(int entry, int channel) {
    if (!m_LptAvailable || entry < 0 || static_cast<std::size_t>(entry) >= m_LptPortCache.size() ||
        !validChannel(channel))
        return false;
    LptPortEntry& e = m_LptPortCache[static_cast<std::size_t>(entry)];
    if (!e.inUse)
        return false;
    return writeBit(e, channel, !e.bits[static_cast<std::size_t>(channel)]);
}
