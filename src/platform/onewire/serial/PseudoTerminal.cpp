#include "PseudoTerminal.h"

#include "OneWireLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace onewire {

PseudoTerminal::~PseudoTerminal() {
    close();
}

bool PseudoTerminal::open(QString* error) {
    close();
    m_fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) {
        if (error)
            *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        close();
        return false;
    }
    const char* name = ptsname(m_fd);
    m_path = QString::fromLocal8Bit(name ? name : "");
    // Raw from the start, so that a client that sets nothing still gets bytes unchanged. External processing changes
    // nothing for raw bytes; it makes every change of the client's settings show in packet mode, which clients
    // keep, since making a port raw leaves that flag alone.
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios t{};
        if (tcgetattr(slave, &t) == 0) {
            cfmakeraw(&t);
#ifdef EXTPROC
            t.c_lflag |= EXTPROC;
#endif
            tcsetattr(slave, TCSANOW, &t);
        }
        ::close(slave);
    }
#ifdef TIOCPKT_IOCTL
    int on = 1;
    m_packetMode = ::ioctl(m_fd, TIOCPKT, &on) == 0;
#endif
    m_settingsChanged = false;
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    return true;
}

void PseudoTerminal::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

PseudoTerminal::Wait PseudoTerminal::wait(int timeoutMs, int wakeFd) const {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
    if (n < 0)
        return errno == EINTR ? Wait::Interrupted : Wait::Error;
    if (wakeFd >= 0 && (fds[1].revents & POLLIN))
        return Wait::Interrupted;
    if (fds[0].revents & POLLIN)
        return Wait::Input;
    if (fds[0].revents & POLLHUP)
        return Wait::NoClient;
    return n == 0 ? Wait::Timeout : Wait::Error;
}

QByteArray PseudoTerminal::read(bool* settingsChanged) {
    QByteArray bytes;
    char buffer[512];
    while (true) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (!m_packetMode) {
            bytes.append(buffer, n);
            continue;
        }
#ifdef TIOCPKT_IOCTL
        // In packet mode each read is either a status byte alone or TIOCPKT_DATA followed by data.
        if (buffer[0] == TIOCPKT_DATA)
            bytes.append(buffer + 1, n - 1);
        else if ((buffer[0] & TIOCPKT_IOCTL) != 0 && settingsChanged)
            *settingsChanged = true;
#endif
    }
    return bytes;
}

QByteArray PseudoTerminal::readAvailable() {
    bool changed = false;
    const QByteArray bytes = read(&changed);
    m_settingsChanged = m_settingsChanged || changed;
    if (!bytes.isEmpty())
        m_settingsChanged = false;
    return bytes;
}

PseudoTerminal::Request PseudoTerminal::readRequest() {
    Request request;
    // The rate first: had the client changed it between this look and the read, the read would show the change.
    request.port.baudRate = clientBaudRate();
    bool changed = false;
    request.bytes = read(&changed);
    m_settingsChanged = m_settingsChanged || changed;
    request.port.settingsChanged = m_settingsChanged;
    if (!request.bytes.isEmpty())
        m_settingsChanged = false;
    return request;
}

int PseudoTerminal::clientBaudRate() const {
    // Linux answers for the client's side when asked on the master side.
    termios t{};
    if (m_fd < 0 || tcgetattr(m_fd, &t) != 0)
        return 0;
    switch (cfgetospeed(&t)) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0;
    }
}

bool PseudoTerminal::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                pollfd p{m_fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            qCDebug(lcOneWireSerial) << "pseudo-terminal write failed:" << strerror(errno);
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace onewire
