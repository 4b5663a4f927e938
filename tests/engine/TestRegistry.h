#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The engine's test classes share one executable; each file registers its class here.
namespace TestRegistry {
using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<Factory>& factories();

template <typename T>
struct Register {
    Register() {
        factories().push_back([] { return std::make_unique<T>(); });
    }
};
} // namespace TestRegistry
