#include "UsbTransport.h"

#include "LibusbTransport.h"

#include <mutex>

namespace onewire {

namespace {
std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}
UsbTransportFactory& factory() {
    static UsbTransportFactory f;
    return f;
}
} // namespace

UsbTransport::~UsbTransport() = default;

QString usbResultText(UsbResult result) {
    switch (result) {
    case UsbResult::Ok:
        return QStringLiteral("ok");
    case UsbResult::NotFound:
        return QStringLiteral("no such device");
    case UsbResult::AccessDenied:
        return QStringLiteral("access denied");
    case UsbResult::Busy:
        return QStringLiteral("interface busy");
    case UsbResult::NoDevice:
        return QStringLiteral("device gone");
    case UsbResult::Timeout:
        return QStringLiteral("timeout");
    case UsbResult::Stall:
        return QStringLiteral("request stalled");
    case UsbResult::IoError:
        return QStringLiteral("I/O error");
    }
    return {};
}

void setUsbTransportFactory(UsbTransportFactory f) {
    std::lock_guard lock(factoryMutex());
    factory() = std::move(f);
}

std::unique_ptr<UsbTransport> makeUsbTransport() {
    std::lock_guard lock(factoryMutex());
    if (factory())
        return factory()();
    return std::make_unique<LibusbTransport>();
}

} // namespace onewire
