#include "AdapterFactory.h"

#include "ds2480b/Ds2480bMaster.h"
#include "serial/QtSerialPort.h"
#include "sim/SimulatedBusMaster.h"
#include "sim/SimulatedLineRegistry.h"

#include <mutex>

namespace onewire {

namespace {
std::mutex& factoryMutex()
{
    static std::mutex m;
    return m;
}
SerialPortFactory& factory()
{
    static SerialPortFactory f;
    return f;
}

std::unique_ptr<SerialPort> makeSerialPort(const QString& device)
{
    std::lock_guard lock(factoryMutex());
    if (factory())
        return factory()(device);
    return std::make_unique<QtSerialPort>(device);
}
} // namespace

void setSerialPortFactory(SerialPortFactory f)
{
    std::lock_guard lock(factoryMutex());
    factory() = std::move(f);
}

AdapterChoice createAdapter(int port, int portType, const QString& portDevice)
{
    AdapterChoice choice;
    switch (portType) {
    case PortType::DS9097U: {
        const QString device = portDevice.isEmpty() ? serialDeviceForPort(port) : portDevice;
        if (device.isEmpty()) {
            choice.status = Status::PortNotAvailable;
            return choice;
        }
        choice.portKey = QStringLiteral("serial:") + device;
        choice.master = std::make_unique<Ds2480bMaster>(makeSerialPort(device));
        choice.status = Status::Done;
        return choice;
    }
    case PortType::Simulated:
        choice.portKey = QStringLiteral("simulated:%1").arg(port);
        choice.master = std::make_unique<SimulatedBusMaster>(SimulatedLineRegistry::line(port), port);
        choice.status = Status::Done;
        return choice;
    default:
        // DS9097E and DS9490 have no driver yet, like any unknown type.
        choice.status = Status::NotAvailable;
        return choice;
    }
}

} // namespace onewire
