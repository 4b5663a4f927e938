#include "QtSerialPort.h"

#include "OneWireLog.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QThread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <termios.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif

namespace onewire {

namespace {
// The client side of a Unix 98 pseudo-terminal: Linux accepts a break on it and delivers nothing.
bool isPseudoTerminal([[maybe_unused]] QSerialPort& port) {
#ifdef Q_OS_LINUX
    struct stat st {};
    constexpr unsigned FirstPtySlaveMajor = 136;
    constexpr unsigned LastPtySlaveMajor = 143;
    return ::fstat(static_cast<int>(port.handle()), &st) == 0 && S_ISCHR(st.st_mode) &&
           major(st.st_rdev) >= FirstPtySlaveMajor && major(st.st_rdev) <= LastPtySlaveMajor;
#else
    return false;
#endif
}
} // namespace

QtSerialPort::QtSerialPort(QString device)
    : m_device(std::move(device)) {}

QtSerialPort::~QtSerialPort() {
    close();
}

Status QtSerialPort::open(int baudRate) {
    close();
    m_port = std::make_unique<QSerialPort>(m_device);
    m_port->setBaudRate(baudRate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = m_port->error();
        qCDebug(lcOneWireSerial) << "cannot open" << m_device << ":" << m_port->errorString();
        m_port.reset();
        switch (error) {
        case QSerialPort::DeviceNotFoundError:
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
            return Status::PortNotAvailable;
        default:
            return Status::IoError;
        }
    }
    // Adapters of this kind draw their supply from the modem control lines; a pseudo-terminal has none,
    // which is fine.
    m_port->setDataTerminalReady(true);
    m_port->setRequestToSend(true);
    m_port->clearError();
    m_pseudoTerminal = isPseudoTerminal(*m_port);
    qCDebug(lcOneWireSerial) << "opened" << m_device << "at" << baudRate << "baud"
                             << (m_pseudoTerminal ? "(pseudo-terminal)" : "");
    return Status::Done;
}

void QtSerialPort::close() {
    if (m_port) {
        m_port->close();
        m_port.reset();
    }
}

bool QtSerialPort::isOpen() const {
    return m_port && m_port->isOpen();
}

Status QtSerialPort::setBaudRate(int baudRate) {
    if (!isOpen())
        return Status::NotOpen;
#ifdef Q_OS_UNIX
    // Bytes still in the driver or the UART would go out at the new rate, where the far end cannot take them.
    ::tcdrain(static_cast<int>(m_port->handle()));
#endif
    return m_port->setBaudRate(baudRate) ? Status::Done : Status::IoError;
}

Status QtSerialPort::sendBreak(int durationMs) {
    if (!isOpen())
        return Status::NotOpen;
    if (m_pseudoTerminal || !m_port->setBreakEnabled(true)) {
        m_port->clearError();
        return Status::NotSupported;
    }
    QThread::msleep(static_cast<unsigned long>(durationMs));
    m_port->setBreakEnabled(false);
    m_port->clearError();
    return Status::Done;
}

Status QtSerialPort::write(const QByteArray& bytes, int timeoutMs) {
    if (!isOpen())
        return Status::NotOpen;
    if (m_port->write(bytes) != bytes.size()) {
        qCWarning(lcOneWireSerial) << m_device << "write failed:" << m_port->errorString();
        return Status::IoError;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (m_port->bytesToWrite() > 0) {
        if (deadline.hasExpired())
            return Status::Timeout;
        if (!m_port->waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            if (m_port->error() != QSerialPort::NoError && m_port->error() != QSerialPort::TimeoutError) {
                qCWarning(lcOneWireSerial) << m_device << "write failed:" << m_port->errorString();
                m_port->clearError();
                return Status::IoError;
            }
        }
    }
    return Status::Done;
}

Status QtSerialPort::read(qsizetype count, int timeoutMs, QByteArray* out) {
    out->clear();
    if (!isOpen())
        return Status::NotOpen;
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        out->append(m_port->read(count - out->size()));
        if (out->size() >= count)
            return Status::Done;
        if (deadline.hasExpired())
            return Status::Timeout;
        if (!m_port->waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            const QSerialPort::SerialPortError error = m_port->error();
            m_port->clearError();
            if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
                qCWarning(lcOneWireSerial) << m_device << "read failed:" << error;
                return Status::IoError;
            }
            out->append(m_port->read(count - out->size()));
            return out->size() >= count ? Status::Done : Status::Timeout;
        }
    }
}

void QtSerialPort::discardInput() {
    if (!isOpen())
        return;
    m_port->readAll();
    m_port->clear(QSerialPort::Input);
}

} // namespace onewire
