#pragma once

#include <memory>

namespace onewire {

class SimulatedLine;

// The simulated lines of PortType 100, one per port number. A test or the tool installs its own line
// (with a manual clock, or read from a configuration) before opening a session; a port without one gets
// the default line on a real-time clock the first time it is used. Thread-safe.
namespace SimulatedLineRegistry {

void install(int port, std::shared_ptr<SimulatedLine> line);
void remove(int port);
// The line of the port, created as the default line when none is installed.
std::shared_ptr<SimulatedLine> line(int port);

} // namespace SimulatedLineRegistry
} // namespace onewire
