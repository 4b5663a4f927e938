#include "ByteWriter.h"

#include <cstring>

void ByteWriter::int16(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    m_data.append(static_cast<char>(u & 0xFF));
    m_data.append(static_cast<char>(u >> 8));
}

void ByteWriter::int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
        m_data.append(static_cast<char>((u >> shift) & 0xFF));
}

void ByteWriter::float32(float v) {
    std::int32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int32(bits);
}
