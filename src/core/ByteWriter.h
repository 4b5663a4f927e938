#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// Little-endian writer that appends to a byte buffer.
class ByteWriter {
public:
    const QByteArray& data() const { return m_data; }
    QByteArray take() { return std::move(m_data); }
    qsizetype size() const { return m_data.size(); }

    void int16(std::int16_t v);
    void int32(std::int32_t v);
    void uint8(std::uint8_t v) { m_data.append(static_cast<char>(v)); }
    void float32(float v);
    void flag16(bool v) { int16(v ? -1 : 0); }
    void bytes(QByteArrayView b) { m_data.append(b); }

private:
    QByteArray m_data;
};
