#include "SerialPeer.h"

namespace onewire {

SerialPeer::~SerialPeer() = default;

} // namespace onewire
