#pragma once

#include "SerialPeer.h"
#include "SerialPort.h"

#include <memory>

namespace onewire {

// A serial port wired to a SerialPeer in memory: what is written reaches the peer at once and its answer
// waits to be read. Nothing ever waits: a read that finds too few bytes times out at once. Counts the
// traffic so tests can see how many round trips a transaction costs.
class MemorySerialPort : public SerialPort {
public:
    explicit MemorySerialPort(std::shared_ptr<SerialPeer> peer, QString name = QStringLiteral("memory"));

    QString name() const override { return m_name; }
    Status open(int baudRate) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    Status setBaudRate(int baudRate) override;
    Status sendBreak(int durationMs) override;
    Status write(const QByteArray& bytes, int timeoutMs) override;
    Status read(qsizetype count, int timeoutMs, QByteArray* out) override;
    void discardInput() override;

    // Makes open() fail with this status (PortNotAvailable, IoError), or succeed again with Done.
    void setOpenResult(Status status) { m_openResult = status; }
    // Makes write() fail from now on.
    void setWriteFails(bool fails) { m_writeFails = fails; }
    // The device is gone: open() answers PortNotAvailable and every other call on the open port IoError, as a
    // USB serial converter pulled out does. Plugging it in again does not reopen the port.
    void setUnplugged(bool unplugged) { m_unplugged = unplugged; }

    // Calls of open(), whatever they answered.
    int openCount() const { return m_opens; }
    int writeCount() const { return m_writes; }
    int readCount() const { return m_reads; }
    // Reads that waited on bytes written since the previous such read: one per write/read round trip.
    int turnarounds() const { return m_turnarounds; }
    qsizetype bytesWritten() const { return m_bytesWritten; }
    int baudRate() const { return m_baud; }
    void resetCounters();

private:
    std::shared_ptr<SerialPeer> m_peer;
    QString m_name;
    QByteArray m_input;
    Status m_openResult = Status::Done;
    bool m_writeFails = false;
    bool m_unplugged = false;
    bool m_open = false;
    bool m_wroteSinceRead = false;
    int m_baud = 9600;
    int m_opens = 0;
    int m_writes = 0;
    int m_reads = 0;
    int m_turnarounds = 0;
    qsizetype m_bytesWritten = 0;
};

} // namespace onewire
