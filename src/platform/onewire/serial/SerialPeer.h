#pragma once

#include <QByteArray>

namespace onewire {

// The far end of a serial line: an adapter emulator, or a scripted misbehaving peer in tests.
class SerialPeer {
public:
    virtual ~SerialPeer();
    // Bytes that came in at this baud rate; returns the bytes the peer sends back.
    virtual QByteArray receive(const QByteArray& bytes, int baudRate) = 0;
    // A break condition on the line.
    virtual void breakReceived() {}
};

} // namespace onewire
