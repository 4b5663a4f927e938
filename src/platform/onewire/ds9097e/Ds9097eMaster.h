#pragma once

#include "BusMaster.h"
#include "serial/SerialPort.h"

#include <memory>

namespace onewire {

// The DS9097E passive serial adapter: the 1-Wire line hangs on the port's TX and RX, so the UART itself
// makes the time slots. A reset is 0xF0 at 9600 baud (the start bit and four 0 bits are the reset pulse,
// presence pulls some of the high bits low); a time slot is one byte at 115200 baud, 0xFF to write 1 or
// read, 0x00 to write 0, and it reads 1 only when the byte comes back unchanged. A block of bytes goes out
// as one string of slots, so a reset with a block costs two round trips. There is no strong pull-up.
class Ds9097eMaster : public BusMaster {
public:
    struct Timing {
        int baseTimeoutMs = 100;
        int perSlotTimeoutUs = 200; // a slot byte takes 87 µs at 115200 baud
    };

    explicit Ds9097eMaster(std::unique_ptr<SerialPort> port);
    Ds9097eMaster(std::unique_ptr<SerialPort> port, Timing timing);
    ~Ds9097eMaster() override;

    QString description() const override;
    Status open() override;
    Status setup() override;
    void close() override;
    Status reset() override;
    BitResult touchBit(bool bit) override;
    Status touchBlock(QByteArray& bytes) override;
    ByteResult touchByte(std::uint8_t byte) override;
    TripletResult searchTriplet(bool direction) override;
    TransactionResult transaction(const Transaction& transaction) override;

private:
    // Sends one UART byte per slot and returns, per slot, whether the line read 1.
    Status exchangeSlots(const QByteArray& slotBytes, QByteArray* answers);
    Status setRate(int baudRate);

    std::unique_ptr<SerialPort> m_port;
    Timing m_timing;
    bool m_open = false;
    int m_rate = 0;
};

} // namespace onewire
