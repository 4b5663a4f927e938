#include "RunningCrc.h"

std::uint8_t Crc8Step(std::uint8_t crc, std::uint8_t byte) {
    for (int bit = 0; bit < 8; ++bit) {
        const bool mix = ((crc ^ byte) & 1) != 0;
        crc = static_cast<std::uint8_t>(crc >> 1);
        byte = static_cast<std::uint8_t>(byte >> 1);
        if (mix)
            crc ^= 0x8C;
    }
    return crc;
}

std::uint8_t crc8(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    for (std::uint8_t b : bytes)
        crc = Crc8Step(crc, b);
    return crc;
}
