#pragma once

#include "Status.h"

#include <QByteArray>
#include <QString>

namespace onewire {

// The serial port an adapter protocol talks through: the real port (QtSerialPort) in the program, an
// in-memory pair in tests. Every call returns within its timeout. Used by one thread at a time.
class SerialPort {
public:
    virtual ~SerialPort();

    virtual QString name() const = 0;
    // 8 data bits, no parity, one stop bit, no flow control. PortNotAvailable when missing or in use.
    virtual Status open(int baudRate) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual Status setBaudRate(int baudRate) = 0;
    virtual Status sendBreak(int durationMs) = 0;
    // Writes every byte, waiting at most timeoutMs for them to leave.
    virtual Status write(const QByteArray& bytes, int timeoutMs) = 0;
    // Reads count bytes. Timeout, with the bytes that did come in *out, when they do not all arrive in time.
    virtual Status read(qsizetype count, int timeoutMs, QByteArray* out) = 0;
    // Drops whatever has come in and not been read.
    virtual void discardInput() = 0;
};

} // namespace onewire
