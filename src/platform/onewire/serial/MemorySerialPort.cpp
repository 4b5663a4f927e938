#include "MemorySerialPort.h"

namespace onewire {

MemorySerialPort::MemorySerialPort(std::shared_ptr<SerialPeer> peer, QString name)
    : m_peer(std::move(peer))
    , m_name(std::move(name)) {}

Status MemorySerialPort::open(int baudRate) {
    ++m_opens;
    if (m_unplugged)
        return Status::PortNotAvailable;
    if (m_openResult != Status::Done)
        return m_openResult;
    m_open = true;
    m_baud = baudRate;
    m_input.clear();
    return Status::Done;
}

void MemorySerialPort::close() {
    m_open = false;
    m_input.clear();
}

Status MemorySerialPort::setBaudRate(int baudRate) {
    if (!m_open)
        return Status::NotOpen;
    if (m_unplugged)
        return Status::IoError;
    m_baud = baudRate;
    return Status::Done;
}

Status MemorySerialPort::sendBreak(int durationMs) {
    Q_UNUSED(durationMs);
    if (!m_open)
        return Status::NotOpen;
    if (m_unplugged)
        return Status::IoError;
    if (m_peer)
        m_peer->breakReceived();
    return Status::Done;
}

Status MemorySerialPort::write(const QByteArray& bytes, int timeoutMs) {
    Q_UNUSED(timeoutMs);
    if (!m_open)
        return Status::NotOpen;
    if (m_writeFails || m_unplugged)
        return Status::IoError;
    ++m_writes;
    m_bytesWritten += bytes.size();
    m_wroteSinceRead = true;
    if (m_peer)
        m_input += m_peer->receive(bytes, m_baud);
    return Status::Done;
}

Status MemorySerialPort::read(qsizetype count, int timeoutMs, QByteArray* out) {
    Q_UNUSED(timeoutMs);
    if (!m_open)
        return Status::NotOpen;
    if (m_unplugged)
        return Status::IoError;
    ++m_reads;
    if (m_wroteSinceRead) {
        ++m_turnarounds;
        m_wroteSinceRead = false;
    }
    const qsizetype n = std::min(count, m_input.size());
    *out = m_input.left(n);
    m_input.remove(0, n);
    return n == count ? Status::Done : Status::Timeout;
}

void MemorySerialPort::discardInput() {
    m_input.clear();
}

void MemorySerialPort::resetCounters() {
    m_writes = 0;
    m_reads = 0;
    m_turnarounds = 0;
    m_bytesWritten = 0;
    m_wroteSinceRead = false;
}

} // namespace onewire
