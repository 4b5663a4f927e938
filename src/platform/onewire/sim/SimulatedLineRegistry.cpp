#include "SimulatedLineRegistry.h"

#include "LineConfig.h"

#include <map>
#include <mutex>

namespace onewire::SimulatedLineRegistry {

namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<int, std::shared_ptr<SimulatedLine>>& lines() {
    static std::map<int, std::shared_ptr<SimulatedLine>> map;
    return map;
}
} // namespace

void install(int port, std::shared_ptr<SimulatedLine> line) {
    std::lock_guard lock(registryMutex());
    lines()[port] = std::move(line);
}

void remove(int port) {
    std::lock_guard lock(registryMutex());
    lines().erase(port);
}

std::shared_ptr<SimulatedLine> line(int port) {
    std::lock_guard lock(registryMutex());
    std::shared_ptr<SimulatedLine>& entry = lines()[port];
    if (!entry)
        entry = LineConfig::defaultLine().build(std::make_shared<SteadyClock>());
    return entry;
}

} // namespace onewire::SimulatedLineRegistry
