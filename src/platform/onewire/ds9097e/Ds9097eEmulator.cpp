#include "Ds9097eEmulator.h"

#include "sim/SimulatedLine.h"

namespace onewire {

namespace {
// The low bits that the start bit and a byte's leading zeros keep low, counting the start bit.
int leadingLowBits(std::uint8_t byte) {
    int n = 1;
    while (n <= 8 && ((byte >> (n - 1)) & 1) == 0)
        ++n;
    return n;
}
} // namespace

Ds9097eEmulator::Ds9097eEmulator(std::shared_ptr<SimulatedLine> line)
    : m_line(std::move(line)) {}

QByteArray Ds9097eEmulator::receive(const QByteArray& bytes, int baudRate) {
    QByteArray out;
    const bool shorted = m_line->lineFault() == SimulatedLine::LineFault::ShortCircuit;
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (shorted) {
            out.append('\0');
            continue;
        }
        if (baudRate <= 19200) {
            // 104 µs a bit at 9600 baud: five low bits make a reset pulse of at least 480 µs.
            if (baudRate <= 9600 && leadingLowBits(b) >= 5) {
                const Status st = m_line->reset();
                // A presence pulse 15..60 µs after the release, 60..240 µs long, covers the next bits.
                out.append(static_cast<char>(st == Status::Done ? (b & 0xE0) : b));
            } else {
                out.append(c);
            }
            continue;
        }
        // At 115200 baud a bit lasts 8.7 µs; the slave samples and drives around 15..60 µs into the slot.
        const bool writeOne = (b & 0x01) != 0;
        const bool line = m_line->touchBit(writeOne);
        out.append(static_cast<char>(writeOne && !line ? (b & 0xF8) : b));
    }
    return out;
}

} // namespace onewire
