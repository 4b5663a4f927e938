#pragma once

#include "Scratchpad.h"
#include "TmexDriver.h"

#include <array>
#include <cstdint>
#include <vector>

struct BusAccess;

// The bus side of the measurement cycle and of the sensor configuration: short scripts of driver calls that run
// on the bus thread and return what the UI thread needs to carry on.
namespace ThermometerJobs {

// DS18S20/DS18B20 commands and the bytes that read or test the line.
namespace Command {
constexpr std::int16_t SkipRom = 0xCC;
constexpr std::int16_t ConvertT = 0x44;
constexpr std::int16_t RecallE2 = 0xB8;
constexpr std::int16_t ReadScratchpad = 0xBE;
constexpr std::int16_t WriteScratchpad = 0x4E;
constexpr std::int16_t CopyScratchpad = 0x48;
constexpr std::int16_t ReadPowerSupply = 0xB4;
constexpr std::int16_t ReadByte = 0xFF;
constexpr std::int16_t ReadSlot = 0x01;
} // namespace Command

// Nine bytes of Read Scratchpad: eight data bytes and the CRC byte.
struct ScratchpadRead {
    Scratchpad bytes{};
    std::uint8_t crcByte = 0;
    // The running CRC over all nine; 0 when they are intact.
    std::uint8_t crc() const;
};

// Sequential mode, one device: select and Recall E2, select again and Convert T with the strong pull-up after it,
// both as one driver call.
struct ConversionStart {
    bool selected = false;   // the first selection
    bool reselected = false; // the selection after Recall E2; the conversion counts only when both succeeded
};
ConversionStart startConversion(BusAccess& bus, const TmexDriver::RomBuffer& rom);

// After a conversion: the line test (0x01), the selection and the nine bytes; the strong pull-up ends last.
struct ConversionRead {
    bool released = false;
    bool selected = false;
    ScratchpadRead scratchpad;
};
// Sequential mode: the line test, then the selection of the device given and its nine bytes, as one driver call.
// The read goes out whatever the test gives (the driver gets both at once); after a failed test it is dropped.
ConversionRead readConversion(BusAccess& bus, const TmexDriver::RomBuffer& rom);
// Fast mode, every device after the common conversion: for each in turn the line test, the selection and the read,
// and the tests and reads of up to FastReadBatch devices go to the driver as one call. A device whose test fails
// ends its call there (what the driver read for the devices after it is dropped); a reset follows, so that a sensor
// still converting no longer holds the next device's test, and the next call starts with the next device.
constexpr std::size_t FastReadBatch = 32;
std::vector<ConversionRead> readAllAfterCommonConversion(BusAccess& bus,
                                                         const std::vector<TmexDriver::RomBuffer>& roms);
void endStrongPullup(BusAccess& bus);

// Fast mode: reset, Skip ROM, strong pull-up after Convert T. False when the reset saw no presence.
bool startCommonConversion(BusAccess& bus);

// Reset, Match ROM (the ROM last given to TMRom), Read Scratchpad and nine bytes; false when the selection failed.
bool readScratchpad(BusAccess& bus, ScratchpadRead& read);
// Reset, Match ROM and the bytes given, each touched in place; false when the selection failed.
bool selectAndTouch(BusAccess& bus, std::vector<std::uint8_t>& bytes, bool strongPullupAfter = false);
void setRom(BusAccess& bus, const TmexDriver::RomBuffer& rom);

} // namespace ThermometerJobs
