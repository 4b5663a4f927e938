#include "PpdevPortIo.h"

#include "system/SystemLog.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_LINUX)
enum class Access { Read, Write };

// Opens and claims the port, runs one data-register ioctl and lets the port go again.
bool transfer(const QString& device, Access access, unsigned char& value) {
    const QByteArray path = QFile::encodeName(device);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcSystem) << "cannot open" << device << std::strerror(errno);
        return false;
    }
    bool ok = false;
    if (::ioctl(fd, PPCLAIM) == 0) {
        ok = ::ioctl(fd, access == Access::Read ? PPRDATA : PPWDATA, &value) == 0;
        if (!ok)
            qCWarning(lcSystem) << "data register of" << device << std::strerror(errno);
        ::ioctl(fd, PPRELEASE);
    } else {
        qCWarning(lcSystem) << "cannot claim" << device << std::strerror(errno);
    }
    ::close(fd);
    return ok;
}
#endif

} // namespace

QMap<std::int32_t, QString> PpdevPortIo::defaultDevices() {
    return {{888, QStringLiteral("/dev/parport0")}, {632, QStringLiteral("/dev/parport1")}};
}

PpdevPortIo::PpdevPortIo(QMap<std::int32_t, QString> devices)
    : m_devices(std::move(devices)) {}

std::optional<std::uint8_t> PpdevPortIo::readData(std::int32_t address) {
#if defined(Q_OS_LINUX)
    const auto it = m_devices.constFind(address);
    if (it == m_devices.constEnd()) {
        qCWarning(lcSystem) << "no parallel port at address" << address;
        return std::nullopt;
    }
    unsigned char value = 0;
    if (!transfer(*it, Access::Read, value))
        return std::nullopt;
    return value;
#else
    Q_UNUSED(address);
    return std::nullopt;
#endif
}

bool PpdevPortIo::writeData(std::int32_t address, std::uint8_t value) {
#if defined(Q_OS_LINUX)
    const auto it = m_devices.constFind(address);
    if (it == m_devices.constEnd()) {
        qCWarning(lcSystem) << "no parallel port at address" << address;
        return false;
    }
    unsigned char byte = value;
    return transfer(*it, Access::Write, byte);
#else
    Q_UNUSED(address);
    Q_UNUSED(value);
    return false;
#endif
}
