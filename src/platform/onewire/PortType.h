#pragma once

#include <QString>

namespace onewire {

// Adapter types by the driver interface's PortType numbers, and our own simulated line.
namespace PortType {
constexpr int DS9097E = 1; // passive serial adapter
constexpr int DS9097U = 5; // DS2480B serial line driver
constexpr int DS9490 = 6;  // DS2490 USB bridge
constexpr int Simulated = 100;
} // namespace PortType

// The serial device of a port number: COMn on Windows, /dev/ttyS(n-1) elsewhere; empty for n < 1.
QString serialDeviceForPort(int port);

} // namespace onewire
