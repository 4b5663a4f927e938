#pragma once

#include "Ds2480bCommands.h"
#include "serial/SerialPeer.h"

#include <array>
#include <memory>

namespace onewire {

class SimulatedLine;

// A DS2480B serial 1-Wire line driver on a simulated line, byte for byte as its datasheet describes it:
// after power-up or a break it takes one timing byte, then works in command mode (reset, single bit with
// optional strong pull-up, search accelerator control, pulse, configuration) or data mode (each byte a
// 1-Wire byte, or with the accelerator on four search steps, 0xE3 escaping to command mode unless doubled).
// Serves tests through MemorySerialPort and linesim on a pseudo-terminal.
class Ds2480bEmulator : public SerialPeer {
public:
    explicit Ds2480bEmulator(std::shared_ptr<SimulatedLine> line);

    // baudRate 0 means unknown (a pseudo-terminal): every byte is taken as sent at the chip's rate.
    QByteArray receive(const QByteArray& bytes, int baudRate) override;
    void breakReceived() override;
    // The chip as after power-up: waiting for its timing byte, default configuration.
    void powerOnReset();

    bool awaitingTimingByte() const { return m_mode == Mode::AwaitTiming; }
    bool inDataMode() const { return m_mode == Mode::Data; }
    bool searchAccelerator() const { return m_searchAccelerator; }
    bool pulseActive() const { return m_pulseActive; }
    std::uint8_t parameter(ds2480b::Parameter parameter) const { return m_parameters[parameter]; }
    int baudRate() const;

private:
    enum class Mode { AwaitTiming, Command, Data };

    void commandByte(std::uint8_t byte, QByteArray& out);
    void dataByte(std::uint8_t byte, QByteArray& out);
    void startTimedOrInfinitePullup(std::uint8_t pulseResponse, QByteArray& out);
    void terminatePulse(QByteArray& out);
    std::int64_t strongPullupDurationUs() const;

    std::shared_ptr<SimulatedLine> m_line;
    Mode m_mode = Mode::AwaitTiming;
    bool m_escapePending = false;
    bool m_searchAccelerator = false;
    bool m_pullupArmed = false; // strong pull-up after every data byte
    bool m_pulseActive = false; // an infinite pulse waits for its termination command
    std::uint8_t m_pulseResponse = 0;
    std::array<std::uint8_t, 8> m_parameters{};
};

} // namespace onewire
