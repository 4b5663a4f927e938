#pragma once

#include "SerialPeer.h"

#include <QByteArray>
#include <QString>

namespace onewire {

// The master side of a pseudo-terminal, for putting an adapter emulator where a serial client can open it
// as a port. POSIX only. On Linux it also tells when the client changes its port's settings (packet mode, with the
// client's side set to external processing), since a client's change of rate matters to what it sends.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool open(QString* error);
    void close();
    // The slave device a client opens, e.g. /dev/pts/3.
    QString devicePath() const { return m_path; }
    int fd() const { return m_fd; }

    enum class Wait { Input, Timeout, NoClient, Interrupted, Error };
    // Waits up to timeoutMs for input from the client, or for wakeFd (if >= 0) to become readable.
    // NoClient while no client has the device open.
    Wait wait(int timeoutMs, int wakeFd = -1) const;
    QByteArray readAvailable();
    // What the client has written since the last call, with the rate its side was set to just before the read and
    // whether it changed its settings since bytes were last handed out. A change between the look at the rate and the
    // read shows as a change, so without one every byte went at that rate.
    struct Request {
        QByteArray bytes;
        HostPortView port;
    };
    Request readRequest();
    // The rate the client's side is set to now, 0 when not known.
    int clientBaudRate() const;
    bool write(const QByteArray& bytes);

private:
    QByteArray read(bool* settingsChanged);

    int m_fd = -1;
    QString m_path;
    bool m_packetMode = false;
    bool m_settingsChanged = false; // seen, not yet handed out with bytes
};

} // namespace onewire
