#include "ByteReader.h"

#include <cstring>

void ByteReader::bytes(char* out, qsizetype count) {
    if (count <= 0)
        return;
    const qsizetype have = qMin(count, remaining());
    if (have > 0)
        std::memcpy(out, m_data.data() + m_pos, static_cast<std::size_t>(have));
    if (have < count) {
        std::memset(out + have, 0, static_cast<std::size_t>(count - have));
        m_overrun = true;
    }
    m_pos += count;
}

QByteArray ByteReader::bytes(qsizetype count) {
    // Never allocate more than the buffer can still supply.
    const qsizetype have = qMax<qsizetype>(0, qMin(count, remaining()));
    QByteArray out(have, '\0');
    bytes(out.data(), have);
    if (have < count) {
        m_overrun = true;
        m_pos += count - have;
    }
    return out;
}

std::int16_t ByteReader::int16() {
    unsigned char b[2];
    bytes(reinterpret_cast<char*>(b), 2);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}

std::int32_t ByteReader::int32() {
    unsigned char b[4];
    bytes(reinterpret_cast<char*>(b), 4);
    const std::uint32_t u =
        std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
    return static_cast<std::int32_t>(u);
}

std::uint8_t ByteReader::uint8() {
    char b = 0;
    bytes(&b, 1);
    return static_cast<std::uint8_t>(b);
}

float ByteReader::float32() {
    const std::int32_t bits = int32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

qsizetype ByteReader::indexOf(QByteArrayView needle, qsizetype from) const {
    if (from < 0)
        from = 0;
    if (from >= m_data.size())
        return -1;
    return m_data.indexOf(needle, from);
}
