#pragma once

#include <array>
#include <cstdint>

struct DeviceRecord;

// Bytes 0..7 of a thermometer's scratchpad as read; the ninth (its CRC) only enters the running CRC.
// Byte 0 temperature LSB, 1 MSB, 2 TH, 3 TL, 4 configuration (DS18B20), 6 COUNT_REMAIN, 7 COUNT_PER_C (DS18S20).
using Scratchpad = std::array<std::uint8_t, 8>;

// The temperature in °C of the device's family, with its Correction added; 0 + Correction for a family that
// is not a thermometer. highRes is the HighRes option (DS18S20 extended resolution).
float DecodeScratchpad(const Scratchpad& buffer, const DeviceRecord& device, bool highRes);

// Nine zero bytes pass the CRC but come from a line held low, not from a thermometer.
bool isDeadScratchpad(const Scratchpad& buffer, std::uint8_t crcByte);
