#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace onewire {

// A 64-bit 1-Wire ROM code: byte 0 is the family code, bytes 1..6 the serial number, byte 7 the CRC of
// bytes 0..6. Bit n of the code (0..63) is bit n % 8 of byte n / 8, the order the line sends it in.
class RomCode {
public:
    RomCode() = default;
    explicit RomCode(const std::array<std::uint8_t, 8>& bytes)
        : m_bytes(bytes) {}

    // Family and serial number; the CRC byte is computed.
    static RomCode withCrc(std::uint8_t family, const std::array<std::uint8_t, 6>& serial);
    // 16 hex digits, byte 0 first; nullopt when the text is not that.
    static std::optional<RomCode> fromHex(const QString& text);
    // Elements 0..7 as the driver interface passes them (one byte per 16-bit value); nullopt when fewer
    // than eight elements or one is outside 0..255.
    static std::optional<RomCode> fromInt16(std::span<const std::int16_t> elements);

    std::uint8_t family() const { return m_bytes[0]; }
    std::uint8_t crcByte() const { return m_bytes[7]; }
    std::uint8_t computedCrc() const;
    bool crcValid() const { return computedCrc() == m_bytes[7]; }
    bool isZero() const;

    bool bit(int index) const { return (m_bytes[index / 8] >> (index % 8)) & 1; }
    void setBit(int index, bool value);

    std::uint8_t operator[](int index) const { return m_bytes[index]; }
    std::uint8_t& operator[](int index) { return m_bytes[index]; }
    const std::array<std::uint8_t, 8>& bytes() const { return m_bytes; }
    void toInt16(std::span<std::int16_t> elements) const; // writes elements 0..7

    QString toHex() const; // 16 upper-case hex digits, byte 0 first

    bool operator==(const RomCode&) const = default;
    auto operator<=>(const RomCode&) const = default;

private:
    std::array<std::uint8_t, 8> m_bytes{};
};

// Names the program gives to family codes; empty for a family it does not know.
QString familyName(std::uint8_t family);

namespace Family {
constexpr std::uint8_t DS18S20 = 0x10;
constexpr std::uint8_t DS18B20 = 0x28;
constexpr std::uint8_t DS2406 = 0x12;
constexpr std::uint8_t DS2401 = 0x81;
} // namespace Family

} // namespace onewire
