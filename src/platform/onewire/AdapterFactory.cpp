#include "AdapterFactory.h"

#include "ds2480b/Ds2480bMaster.h"
#include "ds2490/Ds2490Master.h"
#include "ds9097e/Ds9097eMaster.h"
#include "serial/QtSerialPort.h"
#include "sim/SimulatedBusMaster.h"
#include "sim/SimulatedLineRegistry.h"

#include <mutex>

namespace onewire {

namespace {
std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}
SerialPortFactory& factory() {
    static SerialPortFactory f;
    return f;
}

std::unique_ptr<SerialPort> makeSerialPort(const QString& device) {
    std::lock_guard lock(factoryMutex());
    if (factory())
        return factory()(device);
    return std::make_unique<QtSerialPort>(device);
}
} // namespace

void setSerialPortFactory(SerialPortFactory f) {
    std::lock_guard lock(factoryMutex());
    factory() = std::move(f);
}

AdapterTarget resolveAdapter(int port, int portType, const QString& portDevice) {
    AdapterTarget target;
    target.port = port;
    target.portType = portType;
    switch (portType) {
    case PortType::DS9097E:
    case PortType::DS9097U:
        target.device = portDevice.isEmpty() ? serialDeviceForPort(port) : portDevice;
        target.status = target.device.isEmpty() ? Status::PortNotAvailable : Status::Done;
        target.portKey = QStringLiteral("serial:") + target.device;
        return target;
    case PortType::Simulated:
        target.portKey = QStringLiteral("simulated:%1").arg(port);
        target.status = Status::Done;
        return target;
    case PortType::DS9490:
        target.portKey = QStringLiteral("usb-ds2490:%1").arg(port);
        target.status = port >= 1 ? Status::Done : Status::PortNotAvailable;
        return target;
    default:
        target.status = Status::NotAvailable;
        return target;
    }
}

std::unique_ptr<BusMaster> createAdapter(const AdapterTarget& target) {
    if (target.status != Status::Done)
        return nullptr;
    switch (target.portType) {
    case PortType::DS9097E:
        return std::make_unique<Ds9097eMaster>(makeSerialPort(target.device));
    case PortType::DS9097U:
        return std::make_unique<Ds2480bMaster>(makeSerialPort(target.device));
    case PortType::DS9490:
        return std::make_unique<Ds2490Master>(makeUsbTransport(), target.port);
    case PortType::Simulated:
        return std::make_unique<SimulatedBusMaster>(SimulatedLineRegistry::line(target.port), target.port);
    default:
        return nullptr;
    }
}

} // namespace onewire
