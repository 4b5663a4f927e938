#include "SimulatedBusMaster.h"

#include "OneWireLog.h"
#include "SimulatedLine.h"

namespace onewire {

SimulatedBusMaster::SimulatedBusMaster(std::shared_ptr<SimulatedLine> line, int port)
    : m_line(std::move(line))
    , m_port(port) {}

QString SimulatedBusMaster::description() const {
    return QStringLiteral("simulated line %1").arg(m_port);
}

Status SimulatedBusMaster::open() {
    m_open = true;
    return Status::Done;
}

Status SimulatedBusMaster::setup() {
    return m_open ? Status::Done : Status::NotOpen;
}

void SimulatedBusMaster::close() {
    if (m_open)
        m_line->endStrongPullup();
    m_open = false;
}

Status SimulatedBusMaster::reset() {
    if (!m_open)
        return Status::NotOpen;
    const Status st = m_line->reset();
    qCDebug(lcOneWireSim) << "reset:" << statusText(st);
    return st;
}

BitResult SimulatedBusMaster::touchBit(bool bit) {
    if (!m_open)
        return {Status::NotOpen, false};
    return {Status::Done, m_line->touchBit(bit)};
}

ByteResult SimulatedBusMaster::touchByteStrongPullup(std::uint8_t byte) {
    if (!m_open)
        return {Status::NotOpen, 0};
    ByteResult r;
    for (int i = 0; i < 8; ++i) {
        if (m_line->touchBit(((byte >> i) & 1) != 0, i == 7))
            r.value |= static_cast<std::uint8_t>(1u << i);
    }
    qCDebug(lcOneWireSim) << "byte" << Qt::hex << byte << "with strong pull-up after it";
    return r;
}

Status SimulatedBusMaster::startStrongPullup() {
    if (!m_open)
        return Status::NotOpen;
    m_line->startStrongPullup();
    return Status::Done;
}

Status SimulatedBusMaster::endStrongPullup() {
    if (!m_open)
        return Status::NotOpen;
    m_line->endStrongPullup();
    return Status::Done;
}

} // namespace onewire
