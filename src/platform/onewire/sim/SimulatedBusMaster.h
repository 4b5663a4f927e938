#pragma once

#include "BusMaster.h"

#include <memory>

namespace onewire {

class SimulatedLine;

// The bus master of PortType 100: reset, time slots and strong pull-up straight on a simulated line. Bytes,
// blocks and the search come from the BusMaster fallbacks, bit by bit, as on a bit-banging adapter.
class SimulatedBusMaster : public BusMaster {
public:
    SimulatedBusMaster(std::shared_ptr<SimulatedLine> line, int port);

    QString description() const override;
    Status open() override;
    Status setup() override;
    void close() override;
    Status reset() override;
    BitResult touchBit(bool bit) override;
    bool hasStrongPullup() const override { return true; }
    ByteResult touchByteStrongPullup(std::uint8_t byte) override;
    Status startStrongPullup() override;
    Status endStrongPullup() override;

    const std::shared_ptr<SimulatedLine>& line() const { return m_line; }

private:
    std::shared_ptr<SimulatedLine> m_line;
    int m_port;
    bool m_open = false;
};

} // namespace onewire
