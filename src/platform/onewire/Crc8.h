#pragma once

#include <cstdint>
#include <span>

namespace onewire {

// The Dallas/Maxim 1-Wire CRC-8 (x^8 + x^5 + x^4 + 1, least significant bit first, start 0). Used for ROM
// codes and by the simulated thermometers; the engine's Crc8Step is built on it.
std::uint8_t crc8Update(std::uint8_t crc, std::uint8_t byte);
std::uint8_t crc8(std::span<const std::uint8_t> bytes);

} // namespace onewire
