#pragma once

#include "BusMaster.h"
#include "UsbTransport.h"

#include <memory>

namespace onewire {

namespace ds2490 {
struct StatusPacket;
}

// The DS9490 adapter: a DS2490 USB bridge, driven by its communication commands, each sent with IM so that it
// runs at once. Bytes go through BYTE I/O; blocks, and a whole transaction (reset, selection and data), go as
// one BLOCK I/O with RST: one bulk write to EP2, the command, one bulk read from EP3. A search pass is one
// SEARCH ACCESS. The strong pull-up follows the last byte (SPU) with an infinite duration and ends with a halt
// and resume.
//
// When the device goes away every operation fails at once with IoError until close() and open() find it again.
// A timeout or a refused request makes the next operation reset the chip and set it up again first.
class Ds2490Master : public BusMaster {
public:
    // port: the n-th DS2490 found, 1 = the first.
    Ds2490Master(std::unique_ptr<UsbTransport> usb, int port);
    ~Ds2490Master() override;

    QString description() const override;
    Status open() override;
    Status setup() override;
    void close() override;
    Status reset() override;
    BitResult touchBit(bool bit) override;
    ByteResult touchByte(std::uint8_t byte) override;
    Status touchBlock(QByteArray& bytes) override;
    SearchPassResult searchPass(const std::bitset<64>& directions, std::uint8_t command) override;
    TransactionResult transaction(const Transaction& transaction) override;
    bool hasStrongPullup() const override { return true; }
    ByteResult touchByteStrongPullup(std::uint8_t byte) override;
    Status startStrongPullup() override;
    Status endStrongPullup() override;

    UsbTransport& transport() { return *m_usb; }

private:
    Status usb(UsbResult result);
    Status comm(std::uint16_t value, std::uint16_t index);
    Status send(const QByteArray& bytes);
    Status receive(int length, QByteArray* bytes);
    // Reads EP1 until the chip is idle (or runs a strong pull-up with nothing queued), gathering the result codes
    // of the operation under way in m_results.
    Status settle(ds2490::StatusPacket* last);
    Status configure();
    Status ready();
    Status exchangeBlock(const QByteArray& out, bool resetFirst, bool pullupAfter, QByteArray* in);

    std::unique_ptr<UsbTransport> m_usb;
    int m_port;
    bool m_open = false;
    bool m_gone = false;
    bool m_configured = false;
    bool m_pulseActive = false;
    QByteArray m_results;
};

} // namespace onewire
