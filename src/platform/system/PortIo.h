#pragma once

#include <cstdint>
#include <optional>

// Byte access to the data register of a parallel port, by its I/O address (888 for LPT1, 632 for LPT2).
// Called on the UI thread; every call stands alone.
class PortIo {
public:
    virtual ~PortIo() = default;
    // The byte the data register holds; nullopt when the port cannot be reached.
    virtual std::optional<std::uint8_t> readData(std::int32_t address) = 0;
    // False when the port cannot be reached.
    virtual bool writeData(std::int32_t address, std::uint8_t value) = 0;
};
