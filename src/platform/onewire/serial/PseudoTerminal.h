#pragma once

#include <QByteArray>
#include <QString>

namespace onewire {

// The master side of a pseudo-terminal, for putting an adapter emulator where a serial client can open it
// as a port. POSIX only.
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
    bool write(const QByteArray& bytes);

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace onewire
