#pragma once

#include "UsbTransport.h"

struct libusb_context;
struct libusb_device_handle;

namespace onewire {

// UsbTransport on libusb-1.0. open() counts the DS2490s (04FA:2490) in libusb's order, takes the n-th, detaches
// a kernel driver that holds its interface (the w1 master driver on Linux) and claims it; close() releases the
// interface and gives it back to that driver.
class LibusbTransport : public UsbTransport {
public:
    explicit LibusbTransport(int timeoutMs = 1000);
    ~LibusbTransport() override;

    QString name() const override;
    UsbResult open(int index) override;
    void close() override;
    UsbResult control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                      std::uint16_t index) override;
    UsbResult bulkOut(std::uint8_t endpoint, const QByteArray& data) override;
    UsbResult bulkIn(std::uint8_t endpoint, int length, QByteArray* data) override;
    UsbResult interruptIn(std::uint8_t endpoint, int length, QByteArray* data) override;

    // How many DS2490s are plugged in; -1 when libusb cannot be used.
    static int countDevices();

private:
    int m_timeoutMs;
    libusb_context* m_context = nullptr;
    libusb_device_handle* m_handle = nullptr;
    bool m_kernelDriverDetached = false;
    QString m_name;
};

} // namespace onewire
