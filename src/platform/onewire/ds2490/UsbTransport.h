#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace onewire {

// How a USB transfer ended, in libusb's terms as far as the adapter cares.
enum class UsbResult {
    Ok,
    NotFound,     // no such device is plugged in
    AccessDenied, // the device is there but this user may not open it
    Busy,         // another program holds the interface
    NoDevice,     // the device went away
    Timeout,
    Stall, // the device refused the request
    IoError,
};

QString usbResultText(UsbResult result);

// The few USB operations the DS9490 adapter needs, so that tests put an emulator where libusb would be. open()
// takes the n-th DS2490 on the system (1 = the first) and claims its interface; close() gives everything back.
// One thread at a time.
class UsbTransport {
public:
    virtual ~UsbTransport();

    virtual QString name() const = 0;
    virtual UsbResult open(int index) = 0;
    virtual void close() = 0;

    // A control transfer without a data stage.
    virtual UsbResult control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                              std::uint16_t index) = 0;
    virtual UsbResult bulkOut(std::uint8_t endpoint, const QByteArray& data) = 0;
    // Up to length bytes; fewer when the device ends the transfer with a short packet.
    virtual UsbResult bulkIn(std::uint8_t endpoint, int length, QByteArray* data) = 0;
    virtual UsbResult interruptIn(std::uint8_t endpoint, int length, QByteArray* data) = 0;
};

// Where the DS9490 adapter gets its transport: libusb unless a test installs its own factory (an empty function
// restores the default). Thread-safe.
using UsbTransportFactory = std::function<std::unique_ptr<UsbTransport>()>;
void setUsbTransportFactory(UsbTransportFactory factory);
std::unique_ptr<UsbTransport> makeUsbTransport();

} // namespace onewire
