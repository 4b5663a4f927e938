#pragma once

#include <QByteArray>

namespace onewire {

// What a pseudo-terminal shows of its client's port when bytes are read from it: the rate the client's side is set
// to now, and whether the client changed its settings since the previous bytes were taken. It shows no break, and
// not the rate each byte went at.
struct HostPortView {
    int baudRate = 0; // 0: not known
    bool settingsChanged = false;
};

// The far end of a serial line: an adapter emulator, or a scripted misbehaving peer in tests.
class SerialPeer {
public:
    virtual ~SerialPeer();
    // Bytes that came in at this baud rate; returns the bytes the peer sends back.
    virtual QByteArray receive(const QByteArray& bytes, int baudRate) = 0;
    // Bytes read from a pseudo-terminal, whose rates are known only as far as the view shows them.
    virtual QByteArray receiveFromPseudoTerminal(const QByteArray& bytes, HostPortView port) {
        Q_UNUSED(port);
        return receive(bytes, 0);
    }
    // A break condition on the line.
    virtual void breakReceived() {}
};

} // namespace onewire
