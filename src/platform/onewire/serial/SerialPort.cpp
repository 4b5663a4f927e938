#include "SerialPort.h"

namespace onewire {

SerialPort::~SerialPort() = default;

} // namespace onewire
