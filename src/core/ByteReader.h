#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// Bounds-checked little-endian reader over a byte buffer. A read past the end yields zero bytes for the missing
// part and marks the reader as overrun, the way a record read past the end of a file comes back zero-filled.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView data)
        : m_data(data) {}

    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    qsizetype remaining() const { return m_pos < m_data.size() ? m_data.size() - m_pos : 0; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    bool overrun() const { return m_overrun; }
    void seek(qsizetype pos) { m_pos = pos < 0 ? 0 : pos; }
    void skip(qsizetype count) { m_pos += count < 0 ? 0 : count; }

    std::int16_t int16();
    std::int32_t int32();
    std::uint8_t uint8();
    float float32();
    // Copies count bytes into out, zero-filling what the buffer lacks.
    void bytes(char* out, qsizetype count);
    QByteArray bytes(qsizetype count);

    // Position of needle at or after from, or -1.
    qsizetype indexOf(QByteArrayView needle, qsizetype from) const;

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_overrun = false;
};
