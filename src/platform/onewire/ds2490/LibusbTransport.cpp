#include "LibusbTransport.h"

#include "Ds2490Log.h"
#include "Ds2490Protocol.h"

#include <libusb.h>

namespace onewire {

namespace {

UsbResult fromLibusb(int code) {
    switch (code) {
    case LIBUSB_SUCCESS:
        return UsbResult::Ok;
    case LIBUSB_ERROR_NOT_FOUND:
        return UsbResult::NotFound;
    case LIBUSB_ERROR_ACCESS:
        return UsbResult::AccessDenied;
    case LIBUSB_ERROR_BUSY:
        return UsbResult::Busy;
    case LIBUSB_ERROR_NO_DEVICE:
        return UsbResult::NoDevice;
    case LIBUSB_ERROR_TIMEOUT:
        return UsbResult::Timeout;
    case LIBUSB_ERROR_PIPE:
        return UsbResult::Stall;
    default:
        return UsbResult::IoError;
    }
}

bool isDs2490(libusb_device* device) {
    libusb_device_descriptor d{};
    return libusb_get_device_descriptor(device, &d) == LIBUSB_SUCCESS && d.idVendor == ds2490::VendorId &&
           d.idProduct == ds2490::ProductId;
}

} // namespace

LibusbTransport::LibusbTransport(int timeoutMs)
    : m_timeoutMs(timeoutMs) {}

LibusbTransport::~LibusbTransport() {
    close();
}

QString LibusbTransport::name() const {
    return m_name.isEmpty() ? QStringLiteral("USB") : m_name;
}

int LibusbTransport::countDevices() {
    libusb_context* context = nullptr;
    if (libusb_init(&context) != LIBUSB_SUCCESS)
        return -1;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context, &list);
    int found = 0;
    for (ssize_t i = 0; i < n; ++i)
        found += isDs2490(list[i]) ? 1 : 0;
    if (n >= 0)
        libusb_free_device_list(list, 1);
    libusb_exit(context);
    return n < 0 ? -1 : found;
}

UsbResult LibusbTransport::open(int index) {
    close();
    if (index < 1)
        return UsbResult::NotFound;
    if (const int rc = libusb_init(&m_context); rc != LIBUSB_SUCCESS) {
        qCDebug(lcOneWireDs2490) << "libusb_init:" << libusb_error_name(rc);
        m_context = nullptr;
        return UsbResult::NotFound; // no USB at all: no DS2490 either
    }
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(m_context, &list);
    libusb_device* chosen = nullptr;
    int seen = 0;
    for (ssize_t i = 0; i < n && !chosen; ++i) {
        if (isDs2490(list[i]) && ++seen == index)
            chosen = list[i];
    }
    UsbResult result = UsbResult::NotFound;
    if (chosen) {
        m_name = QStringLiteral("USB %1-%2").arg(libusb_get_bus_number(chosen)).arg(libusb_get_device_address(chosen));
        result = fromLibusb(libusb_open(chosen, &m_handle));
    }
    if (n >= 0)
        libusb_free_device_list(list, 1);
    if (result != UsbResult::Ok) {
        qCDebug(lcOneWireDs2490) << "DS2490 number" << index << ":" << usbResultText(result);
        m_handle = nullptr;
        close();
        return result;
    }
    if (libusb_kernel_driver_active(m_handle, ds2490::Interface) == 1) {
        const int rc = libusb_detach_kernel_driver(m_handle, ds2490::Interface);
        m_kernelDriverDetached = rc == LIBUSB_SUCCESS;
        if (rc != LIBUSB_SUCCESS)
            qCDebug(lcOneWireDs2490) << "detaching the kernel driver:" << libusb_error_name(rc);
    }
    if (const int rc = libusb_claim_interface(m_handle, ds2490::Interface); rc != LIBUSB_SUCCESS) {
        qCDebug(lcOneWireDs2490) << "claiming the interface:" << libusb_error_name(rc);
        close();
        return rc == LIBUSB_ERROR_BUSY ? UsbResult::Busy : fromLibusb(rc);
    }
    if (const int rc = libusb_set_interface_alt_setting(m_handle, ds2490::Interface, ds2490::AlternateSetting);
        rc != LIBUSB_SUCCESS) {
        // The default setting works too, with smaller packets.
        qCDebug(lcOneWireDs2490) << "alternate setting:" << libusb_error_name(rc);
    }
    qCDebug(lcOneWireDs2490) << "opened DS2490 number" << index << "at" << m_name;
    return UsbResult::Ok;
}

void LibusbTransport::close() {
    if (m_handle) {
        libusb_release_interface(m_handle, ds2490::Interface);
        if (m_kernelDriverDetached)
            libusb_attach_kernel_driver(m_handle, ds2490::Interface);
        libusb_close(m_handle);
        m_handle = nullptr;
    }
    m_kernelDriverDetached = false;
    if (m_context) {
        libusb_exit(m_context);
        m_context = nullptr;
    }
}

UsbResult LibusbTransport::control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                   std::uint16_t index) {
    if (!m_handle)
        return UsbResult::NoDevice;
    const int rc = libusb_control_transfer(m_handle, requestType, request, value, index, nullptr, 0,
                                           static_cast<unsigned>(m_timeoutMs));
    return rc < 0 ? fromLibusb(rc) : UsbResult::Ok;
}

UsbResult LibusbTransport::bulkOut(std::uint8_t endpoint, const QByteArray& data) {
    if (!m_handle)
        return UsbResult::NoDevice;
    QByteArray copy = data;
    int transferred = 0;
    const int rc =
        libusb_bulk_transfer(m_handle, endpoint, reinterpret_cast<unsigned char*>(copy.data()),
                             static_cast<int>(copy.size()), &transferred, static_cast<unsigned>(m_timeoutMs));
    if (rc != LIBUSB_SUCCESS)
        return fromLibusb(rc);
    return transferred == copy.size() ? UsbResult::Ok : UsbResult::IoError;
}

UsbResult LibusbTransport::bulkIn(std::uint8_t endpoint, int length, QByteArray* data) {
    data->clear();
    if (!m_handle)
        return UsbResult::NoDevice;
    QByteArray buffer(length, '\0');
    int transferred = 0;
    const int rc = libusb_bulk_transfer(m_handle, endpoint, reinterpret_cast<unsigned char*>(buffer.data()), length,
                                        &transferred, static_cast<unsigned>(m_timeoutMs));
    if (rc != LIBUSB_SUCCESS && !(rc == LIBUSB_ERROR_TIMEOUT && transferred > 0))
        return fromLibusb(rc);
    *data = buffer.left(transferred);
    return UsbResult::Ok;
}

UsbResult LibusbTransport::interruptIn(std::uint8_t endpoint, int length, QByteArray* data) {
    data->clear();
    if (!m_handle)
        return UsbResult::NoDevice;
    QByteArray buffer(length, '\0');
    int transferred = 0;
    const int rc = libusb_interrupt_transfer(m_handle, endpoint, reinterpret_cast<unsigned char*>(buffer.data()),
                                             length, &transferred, static_cast<unsigned>(m_timeoutMs));
    if (rc != LIBUSB_SUCCESS)
        return fromLibusb(rc);
    *data = buffer.left(transferred);
    return UsbResult::Ok;
}

} // namespace onewire
