#pragma once

#include "serial/SerialPeer.h"

#include <memory>

namespace onewire {

class SimulatedLine;

// A DS9097E on a simulated line, as the UART sees it: at 9600 baud a byte whose start bit and leading 0
// bits last the reset pulse resets the line and comes back with the presence pulse's 0 bits; at 115200 baud
// each byte is a time slot and comes back with the bits the devices held low.
class Ds9097eEmulator : public SerialPeer {
public:
    explicit Ds9097eEmulator(std::shared_ptr<SimulatedLine> line);
    QByteArray receive(const QByteArray& bytes, int baudRate) override;

private:
    std::shared_ptr<SimulatedLine> m_line;
};

} // namespace onewire
