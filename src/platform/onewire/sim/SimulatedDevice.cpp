#include "SimulatedDevice.h"

namespace onewire {

SimulatedDevice::~SimulatedDevice() = default;

} // namespace onewire
