#pragma once

#include "Ds2480bCommands.h"
#include "serial/SerialPeer.h"

#include <QStringList>

#include <array>
#include <memory>

namespace onewire {

class SimulatedLine;

// A DS2480B serial 1-Wire line driver on a simulated line, byte for byte as its datasheet describes it:
// after power-up or a break it takes one timing byte, then works in command mode (reset, single bit with
// optional strong pull-up, search accelerator control, pulse, configuration) or data mode (each byte a
// 1-Wire byte, or with the accelerator on four search steps, 0xE3 escaping to command mode unless doubled).
// Serves tests through MemorySerialPort and linesim on a pseudo-terminal.
//
// It is strict: a byte that a real chip would take as something other than what the host plainly meant is a
// protocol fault, which it logs and records and then handles as the chip would. Faults are: a timing byte
// other than 0xC1 at 9600 baud, 0xE3 in command mode (only data mode leaves by it), a byte with bit 0 clear
// in command mode (no command has one), a configuration value the datasheet rules out (SPUD code 6, the
// inverted RBR codes, a read of parameter 0), bytes at another baud rate than the chip's (the chip takes a new rate
// right after the command that sets it, and answers that command at the new rate: through a port whose rate is
// known the answer is lost, since the host cannot have switched yet), and a reset, bit or
// search command at standard speed after the host set the flexible-speed timings (which then do not apply),
// a flexible-speed command while write-1 low time and sample offset add up to more than 22 µs, and any byte
// but the termination command while a pulse of infinite duration runs.
class Ds2480bEmulator : public SerialPeer {
public:
    explicit Ds2480bEmulator(std::shared_ptr<SimulatedLine> line);

    // baudRate 0 means unknown: as receiveFromPseudoTerminal() with nothing known of the host's port.
    QByteArray receive(const QByteArray& bytes, int baudRate) override;
    // Bytes from a pseudo-terminal, which carries no break and not the rate of each byte. When the host's settings
    // stayed as they were since the previous bytes, every byte went at the rate the view shows, and is taken as at a
    // known rate (except that the answer to a change of rate is not lost: the pseudo-terminal hands it over).
    // Otherwise the bytes are taken at the chip's rate, and a NUL is the 4800-baud break where it can be one: outside
    // data mode, where no command is a NUL, and in data mode since the host changed its settings.
    QByteArray receiveFromPseudoTerminal(const QByteArray& bytes, HostPortView port) override;
    void breakReceived() override;
    // The chip as after power-up: waiting for its timing byte, default configuration.
    void powerOnReset();

    bool awaitingTimingByte() const { return m_mode == Mode::AwaitTiming; }
    bool inDataMode() const { return m_mode == Mode::Data; }
    bool searchAccelerator() const { return m_searchAccelerator; }
    bool pulseActive() const { return m_pulseActive; }
    std::uint8_t parameter(ds2480b::Parameter parameter) const { return m_parameters[parameter]; }
    int baudRate() const;

    // How long the chip would take over what it was last given, from the datasheets: each serial character is
    // 10 bits at the baud rate (modelBaudRate, or the chip's own when 0), a reset 1.096 ms, a bit slot 60 µs. The
    // chip runs each byte's 1-Wire work while the next character arrives, so a byte costs the slower of the two;
    // the last answer character then goes back. The emulator itself never waits: whoever serves it (linesim)
    // holds the answer back for lastCostUs() plus a turnaround, when it wants real time.
    void setModelBaudRate(int baudRate) { m_modelBaudRate = baudRate; }
    std::int64_t lastCostUs() const { return m_lastCostUs; }
    static constexpr std::int64_t ResetUs = 1096;
    static constexpr std::int64_t SlotUs = 60;

    // The protocol faults seen so far, oldest first.
    QStringList faults() const { return m_faults; }
    // Every fault of every emulator of the process since the last call; test fixtures check it is empty.
    static QStringList takeFaultJournal();

private:
    enum class Mode { AwaitTiming, Command, Data };
    enum class RateChangeAnswer { Lost, Delivered };

    QByteArray receiveAtRate(const QByteArray& bytes, int rate, RateChangeAnswer rateChangeAnswer);
    QByteArray receiveAtUnknownRate(const QByteArray& bytes, bool nulBreaksDataMode);
    std::int64_t characterUs() const;
    void takeByte(std::uint8_t b, QByteArray& out);

    void commandByte(std::uint8_t byte, QByteArray& out);
    void dataByte(std::uint8_t byte, QByteArray& out);
    void startTimedOrInfinitePullup(std::uint8_t pulseResponse, QByteArray& out);
    void terminatePulse(QByteArray& out);
    std::int64_t strongPullupDurationUs() const;
    void fault(const QString& what);
    void checkSpeed(std::uint8_t command);
    void configurationByte(std::uint8_t byte, QByteArray& out);

    std::shared_ptr<SimulatedLine> m_line;
    Mode m_mode = Mode::AwaitTiming;
    bool m_escapePending = false;
    bool m_searchAccelerator = false;
    bool m_pullupArmed = false; // strong pull-up after every data byte
    bool m_pulseActive = false; // an infinite pulse waits for its termination command
    std::uint8_t m_pulseResponse = 0;
    std::array<std::uint8_t, 8> m_parameters{};
    bool m_flexibleTimingsSet = false;
    QStringList m_faults;
    int m_modelBaudRate = 0;
    std::int64_t m_wireUs = 0; // 1-Wire time of the byte being handled
    std::int64_t m_lastCostUs = 0;
};

} // namespace onewire
