#pragma once

#include "BusMaster.h"
#include "PortType.h"

#include <functional>
#include <memory>

namespace onewire {

class SerialPort;

// Where an adapter is: found from the port, the adapter type and PortDevice before anything is opened.
struct AdapterTarget {
    Status status = Status::NotAvailable; // Done, NotAvailable (no driver for the type), PortNotAvailable
    int port = 0;
    int portType = 0;
    QString device;  // the serial device, for serial adapters
    QString portKey; // names the port, so that it is not opened twice
};

// portDevice, when not empty, names the serial device and overrides the port number.
AdapterTarget resolveAdapter(int port, int portType, const QString& portDevice);
// The bus master of a resolved target, not yet opened.
std::unique_ptr<BusMaster> createAdapter(const AdapterTarget& target);

// Where serial adapters get their port: a QtSerialPort unless a test installs its own factory (an empty
// function restores the default). Thread-safe.
using SerialPortFactory = std::function<std::unique_ptr<SerialPort>(const QString& device)>;
void setSerialPortFactory(SerialPortFactory factory);

} // namespace onewire
