#pragma once

#include "SerialPort.h"

#include <memory>

class QSerialPort;

namespace onewire {

// A real serial port through QSerialPort, used with its blocking calls so that no event loop is needed.
// The QSerialPort is created by open() and lives in the thread that called it; the port must be used and
// closed from that thread only. A change of rate waits until what was written has left, so that it goes at the
// rate it was written for. On a pseudo-terminal, which drops a break without a word, sendBreak() says NotSupported.
class QtSerialPort : public SerialPort {
public:
    explicit QtSerialPort(QString device);
    ~QtSerialPort() override;

    QString name() const override { return m_device; }
    Status open(int baudRate) override;
    void close() override;
    bool isOpen() const override;
    Status setBaudRate(int baudRate) override;
    Status sendBreak(int durationMs) override;
    Status write(const QByteArray& bytes, int timeoutMs) override;
    Status read(qsizetype count, int timeoutMs, QByteArray* out) override;
    void discardInput() override;

private:
    QString m_device;
    std::unique_ptr<QSerialPort> m_port;
    bool m_pseudoTerminal = false;
};

} // namespace onewire
