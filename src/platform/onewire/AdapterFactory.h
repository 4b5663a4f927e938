#pragma once

#include "BusMaster.h"
#include "PortType.h"

#include <functional>
#include <memory>

namespace onewire {

class SerialPort;

struct AdapterChoice {
    Status status = Status::NotAvailable; // Done, NotAvailable (no driver for the type), PortNotAvailable
    std::unique_ptr<BusMaster> master;    // not yet opened
    QString portKey;                      // names the port, so that it is not opened twice
};

// The bus master for a port and an adapter type. portDevice, when not empty, names the serial device and
// overrides the port number.
AdapterChoice createAdapter(int port, int portType, const QString& portDevice);

// Where serial adapters get their port: a QtSerialPort unless a test installs its own factory (an empty
// function restores the default). Thread-safe.
using SerialPortFactory = std::function<std::unique_ptr<SerialPort>(const QString& device)>;
void setSerialPortFactory(SerialPortFactory factory);

} // namespace onewire
