#include "RomCode.h"

#include "Crc8.h"

namespace onewire {

RomCode RomCode::withCrc(std::uint8_t family, const std::array<std::uint8_t, 6>& serial) {
    RomCode rom;
    rom.m_bytes[0] = family;
    for (int i = 0; i < 6; ++i)
        rom.m_bytes[i + 1] = serial[i];
    rom.m_bytes[7] = rom.computedCrc();
    return rom;
}

std::optional<RomCode> RomCode::fromHex(const QString& text) {
    if (text.size() != 16)
        return std::nullopt;
    RomCode rom;
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        const uint value = text.mid(2 * i, 2).toUInt(&ok, 16);
        if (!ok || text.at(2 * i) == QLatin1Char('+') || text.at(2 * i) == QLatin1Char('-'))
            return std::nullopt;
        rom.m_bytes[i] = static_cast<std::uint8_t>(value);
    }
    return rom;
}

std::optional<RomCode> RomCode::fromInt16(std::span<const std::int16_t> elements) {
    if (elements.size() < 8)
        return std::nullopt;
    RomCode rom;
    for (int i = 0; i < 8; ++i) {
        if (elements[i] < 0 || elements[i] > 255)
            return std::nullopt;
        rom.m_bytes[i] = static_cast<std::uint8_t>(elements[i]);
    }
    return rom;
}

std::uint8_t RomCode::computedCrc() const {
    return crc8(std::span<const std::uint8_t>(m_bytes.data(), 7));
}

bool RomCode::isZero() const {
    for (std::uint8_t b : m_bytes) {
        if (b != 0)
            return false;
    }
    return true;
}

void RomCode::setBit(int index, bool value) {
    const auto mask = static_cast<std::uint8_t>(1u << (index % 8));
    if (value)
        m_bytes[index / 8] |= mask;
    else
        m_bytes[index / 8] &= static_cast<std::uint8_t>(~mask);
}

void RomCode::toInt16(std::span<std::int16_t> elements) const {
    for (std::size_t i = 0; i < 8 && i < elements.size(); ++i)
        elements[i] = m_bytes[i];
}

QString RomCode::toHex() const {
    QString text;
    text.reserve(16);
    for (std::uint8_t b : m_bytes)
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString familyName(std::uint8_t family) {
    switch (family) {
    case Family::DS18S20:
        return QStringLiteral("DS18S20");
    case Family::DS18B20:
        return QStringLiteral("DS18B20");
    case Family::DS2401:
        return QStringLiteral("DS2401");
    case Family::DS2406:
        return QStringLiteral("DS2406");
    default:
        return {};
    }
}

} // namespace onewire
