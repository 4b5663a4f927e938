#include "PseudoTerminal.h"

#include "OneWireLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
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
    // Raw from the start, so that a client that sets nothing still gets bytes unchanged.
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios t{};
        if (tcgetattr(slave, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
        }
        ::close(slave);
    }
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

QByteArray PseudoTerminal::readAvailable() {
    QByteArray bytes;
    char buffer[512];
    while (true) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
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
