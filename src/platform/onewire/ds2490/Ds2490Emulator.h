#pragma once

#include "UsbTransport.h"

#include <QStringList>

#include <cstdint>

namespace onewire {

class SimulatedLine;

// A DS2490 on a simulated line, seen at the level of USB transfers: vendor requests on endpoint 0, the state
// registers and result codes on EP1, the EP2 and EP3 FIFOs. Commands run at once on the line; a strong pull-up
// keeps the chip busy for its duration (for ever with duration 0, until a halt command).
//
// It is strict: a transfer that a real DS2490 would refuse, or would take otherwise than a one-shot command
// (a command without IM, a command while busy or halted, a value out of range, a block longer than EP2 holds, a
// read of more than EP3 holds, ...), is a protocol fault. Faults are kept and logged as warnings.
class Ds2490Emulator : public UsbTransport {
public:
    explicit Ds2490Emulator(SimulatedLine& line);

    QString name() const override;
    UsbResult open(int index) override;
    void close() override;
    UsbResult control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                      std::uint16_t index) override;
    UsbResult bulkOut(std::uint8_t endpoint, const QByteArray& data) override;
    UsbResult bulkIn(std::uint8_t endpoint, int length, QByteArray* data) override;
    UsbResult interruptIn(std::uint8_t endpoint, int length, QByteArray* data) override;

    // Unplugging powers the chip off; plugging it in again starts it from its power-on state.
    void setPlugged(bool plugged);
    void setAccessDenied(bool denied) { m_accessDenied = denied; }
    // The transfer after the next `after` ones fails this way without reaching the chip, as on a disturbed bus.
    void failTransfer(UsbResult result, int after = 0) {
        m_injected = result;
        m_injectAfter = after;
    }

    // EP3 hands over at most this many bytes per bulk transfer, as a chip still busy on the line would.
    void setBulkInLimit(int bytes) { m_bulkInLimit = bytes; }

    bool isOpen() const { return m_open; }
    const QStringList& faults() const { return m_faults; }
    int transferCount() const { return m_transfers; }
    void resetTransferCount() { m_transfers = 0; }

    // The chip's state registers, as EP1 reports them.
    std::uint8_t pullupDurationCode() const { return m_pullupDuration; }
    bool strongPullupEnabled() const;
    bool pulseActive();
    // The line's slot count and the time when the last strong pull-up began; -1 before the first.
    int pullupStartSlot() const { return m_pullupStartSlot; }
    std::int64_t pullupStartUs() const { return m_pullupStartUs; }

private:
    void powerOn();
    // Counts the transfer; false with *result set when it does not reach the chip.
    bool reaches(UsbResult* result, const char* kind);
    UsbResult fault(const QString& what);
    UsbResult controlCommand(std::uint16_t value);
    UsbResult modeCommand(std::uint16_t value, std::uint16_t index);
    UsbResult commCommand(std::uint16_t value, std::uint16_t index);
    bool resetLine(bool report);
    std::uint8_t touchByte(std::uint8_t byte, bool pullupAfter);
    bool touchBit(bool bit, bool pullupAfter);
    void startPulse();
    void endPulse();
    void result(std::uint8_t code, bool report);
    UsbResult search(std::uint16_t value, std::uint16_t index);
    QByteArray statusPacket();

    SimulatedLine& m_line;
    bool m_plugged = true;
    bool m_accessDenied = false;
    bool m_open = false;
    QStringList m_faults;
    int m_transfers = 0;
    UsbResult m_injected = UsbResult::Ok;
    int m_injectAfter = 0;
    int m_bulkInLimit = 64;

    QByteArray m_ep2;
    QByteArray m_ep3;
    QByteArray m_results;
    std::uint8_t m_enableFlags = 0;
    std::uint8_t m_speed = 0;
    std::uint8_t m_pullupDuration = 0;
    std::uint8_t m_progDuration = 0;
    std::uint8_t m_slewRate = 0;
    std::uint8_t m_write1Low = 0;
    std::uint8_t m_sampleOffset = 0;
    bool m_halted = false;
    bool m_pulse = false;
    std::int64_t m_pulseEndUs = 0;
    int m_pullupStartSlot = -1;
    std::int64_t m_pullupStartUs = -1;
};

} // namespace onewire
