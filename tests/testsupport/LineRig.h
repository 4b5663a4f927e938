#pragma once

#include "RomCode.h"
#include "Tmex.h"
#include "ds2480b/Ds2480bEmulator.h"
#include "serial/MemorySerialPort.h"
#include "sim/Ds18x20.h"
#include "sim/LineConfig.h"
#include "sim/SimClock.h"
#include "sim/SimulatedLine.h"

#include <QByteArray>

#include <array>
#include <memory>

// A simulated line on a manual clock, with a fixed seed so that fault dice fall the same way every run.
struct TestLine {
    std::shared_ptr<onewire::ManualClock> clock;
    std::shared_ptr<onewire::SimulatedLine> line;
};

TestLine makeLine(const QByteArray& json);
TestLine makeLine(const std::vector<onewire::Ds18x20::Settings>& sensors);

// A thermometer with a ROM made from family and number.
onewire::Ds18x20::Settings thermometer(std::uint8_t family, int number, double celsius);
onewire::RomCode romFor(std::uint8_t family, int number);

// The 1-Wire CRC of a byte buffer, and a ROM as the nine int16 elements TMRom takes.
std::uint8_t crcOf(const QByteArray& bytes);
std::array<std::int16_t, 9> elementsOf(const onewire::RomCode& rom);

// A simulated line behind the facade, either directly (PortType 100) or through an adapter emulator on an
// in-memory serial port (PortType 5 DS2480B, PortType 1 DS9097E). Ends its session and removes its hooks
// when it goes.
class AdapterRig {
public:
    AdapterRig(int portType, TestLine line, int port = 9);
    ~AdapterRig();

    // Starts the session and runs TMSetup; handle() is the session.
    TMSetupResult open();
    TMHandle handle() const { return m_handle; }
    void advanceMs(double ms) { m_line.clock->advanceMs(ms); }
    onewire::SimulatedLine& line() { return *m_line.line; }
    // The serial port of a serial rig (null for the simulated adapter).
    onewire::MemorySerialPort* serial() const { return *m_serial; }
    // The DS2480B of the DS9097U rig.
    std::shared_ptr<onewire::Ds2480bEmulator> emulator() const { return m_emulator; }

    // Select (TMRom) and read the nine scratchpad bytes in one block; Status::Done only with a good CRC.
    onewire::Status readScratchpad(const onewire::RomCode& rom, QByteArray* bytes);

private:
    int m_portType;
    int m_port;
    TestLine m_line;
    TMHandle m_handle = 0;
    std::shared_ptr<onewire::Ds2480bEmulator> m_emulator;
    std::shared_ptr<onewire::SerialPeer> m_peer;
    std::shared_ptr<onewire::MemorySerialPort*> m_serial;
};

double decodeDs18b20(const QByteArray& pad);
double decodeDs18s20(const QByteArray& pad); // with COUNT_REMAIN
