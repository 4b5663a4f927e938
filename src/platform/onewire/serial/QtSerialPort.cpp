#include "QtSerialPort.h"

#include "OneWireLog.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QThread>

namespace onewire {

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
    qCDebug(lcOneWireSerial) << "opened" << m_device << "at" << baudRate << "baud";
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
    return m_port->setBaudRate(baudRate) ? Status::Done : Status::IoError;
}

Status QtSerialPort::sendBreak(int durationMs) {
    if (!isOpen())
        return Status::NotOpen;
    if (!m_port->setBreakEnabled(true)) {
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
