#pragma once

#include "BusMaster.h"
#include "serial/SerialPort.h"

#include <memory>

namespace onewire {

// The DS9097U adapter: a DS2480B serial 1-Wire line driver behind a serial port. Detection runs at 9600 baud, then
// raises the chip and the port to 115200 baud, and stays at 9600 when either does not follow. It follows the
// chip's mode exactly (a mode switch only to leave the other mode) and runs every reset, bit and search at
// flexible speed, with the slew rate, write-1 low time and sample offset it set at detection. Every operation
// is packed into one write and one read: a reset, Match ROM and a block of bytes go out as one string of
// commands and data, and so does a whole search pass with the search accelerator. The strong pull-up is a
// single-bit command with its pull-up flag and the pull-up duration set to infinite; it ends with the
// termination command, which the next operation sends first.
//
// Detection starts with the chip's master reset cycle: a break, or where the port has none a NUL at 4800 baud.
// When the adapter answers late, too little or nonsense, the operation fails with Timeout or ProtocolError
// and the next one starts with a fresh reset cycle and detection.
class Ds2480bMaster : public BusMaster {
public:
    struct Timing {
        // Allowance for USB-serial latency on each read, and for a loaded machine that runs the far end late: 100 ms
        // left too little headroom when the host is busy.
        int baseTimeoutMs = 250;
        int perByteTimeoutMs = 3; // 1.04 ms per byte each way at 9600 baud, plus slack
        int settleMs = 10;        // after the timing byte
        int breakMs = 2;
    };

    explicit Ds2480bMaster(std::unique_ptr<SerialPort> port);
    Ds2480bMaster(std::unique_ptr<SerialPort> port, Timing timing);
    ~Ds2480bMaster() override;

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
    std::vector<TransactionResult> transactions(const std::vector<Transaction>& list) override;
    bool hasStrongPullup() const override { return true; }
    ByteResult touchByteStrongPullup(std::uint8_t byte) override;
    Status startStrongPullup() override;
    Status endStrongPullup() override;

    SerialPort& port() { return *m_port; }
    // The rate the adapter and the port run at since the last detection.
    int baudRate() const { return m_baudRate; }

private:
    enum class Mode { Command, Data };
    struct Packet;

    Status ensureReady();
    Status masterResetCycle();
    Status detect();
    Status detectAt9600();
    Status raiseBaudRate();
    Packet beginPacket() const;
    Status exchange(const Packet& packet, QByteArray* response);
    static void appendTransaction(Packet& packet, const Transaction& transaction);
    static TransactionResult parseTransaction(const QByteArray& response, qsizetype* at,
                                              const Transaction& transaction);
    Status fail(Status status);

    std::unique_ptr<SerialPort> m_port;
    Timing m_timing;
    bool m_open = false;
    bool m_ready = false;
    Mode m_mode = Mode::Command;
    bool m_pulseActive = false;
    bool m_stayAt9600 = false; // the faster rate failed since the port was opened
    int m_baudRate = 9600;
};

} // namespace onewire
