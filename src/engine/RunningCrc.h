#pragma once

#include <cstdint>
#include <span>

// The Dallas/Maxim 1-Wire CRC-8 (x^8 + x^5 + x^4 + 1, least significant bit first). Feeding a whole block,
// its CRC byte included, leaves 0 when the block is intact.
std::uint8_t Crc8Step(std::uint8_t crc, std::uint8_t byte);

// The CRC of a block, starting from 0.
std::uint8_t crc8(std::span<const std::uint8_t> bytes);

// The CRC of the bytes read so far, as the cycle and the sensor configuration keep it.
class RunningCrc {
public:
    void reset() { m_crc = 0; }
    void feed(std::uint8_t byte) { m_crc = Crc8Step(m_crc, byte); }
    std::uint8_t value() const { return m_crc; }

private:
    std::uint8_t m_crc = 0;
};
