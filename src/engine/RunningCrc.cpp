#include "RunningCrc.h"

#include "onewire/Crc8.h"

// One CRC for the whole program: the engine's names over the 1-Wire layer's implementation.
std::uint8_t Crc8Step(std::uint8_t crc, std::uint8_t byte) {
    return onewire::crc8Update(crc, byte);
}

std::uint8_t crc8(std::span<const std::uint8_t> bytes) {
    return onewire::crc8(bytes);
}
