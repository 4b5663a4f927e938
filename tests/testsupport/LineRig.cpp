#include "LineRig.h"

#include "AdapterFactory.h"
#include "Crc8.h"
#include "OneWireSession.h"
#include "ds9097e/Ds9097eEmulator.h"
#include "sim/SimulatedLineRegistry.h"

#include <cmath>

using namespace onewire;

TestLine makeLine(const QByteArray& json) {
    QString error;
    std::optional<LineConfig> config = LineConfig::parse(json, &error);
    if (!config)
        qFatal("test line: %s", qPrintable(error));
    if (!config->seed)
        config->seed = 1234;
    auto clock = std::make_shared<ManualClock>(1000000);
    return {clock, config->build(clock)};
}

TestLine makeLine(const std::vector<Ds18x20::Settings>& sensors) {
    auto clock = std::make_shared<ManualClock>(1000000);
    auto line = std::make_shared<SimulatedLine>(clock, 1234u);
    for (const auto& s : sensors)
        line->addDevice(std::make_unique<Ds18x20>(s));
    return {clock, line};
}

RomCode romFor(std::uint8_t family, int number) {
    return RomCode::withCrc(family, {static_cast<std::uint8_t>(number * 37 + 5), static_cast<std::uint8_t>(number),
                                     0x6A, static_cast<std::uint8_t>(number * 11), 0x00, 0x00});
}

std::uint8_t crcOf(const QByteArray& bytes) {
    return crc8(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                              static_cast<std::size_t>(bytes.size())));
}

std::array<std::int16_t, 9> elementsOf(const RomCode& rom) {
    std::array<std::int16_t, 9> e{};
    rom.toInt16(e);
    return e;
}

Ds18x20::Settings thermometer(std::uint8_t family, int number, double celsius) {
    Ds18x20::Settings s;
    s.rom = romFor(family, number);
    s.temperature = TemperatureProfile::constant(celsius);
    return s;
}

AdapterRig::AdapterRig(int portType, TestLine line, int port)
    : m_portType(portType)
    , m_port(port)
    , m_line(std::move(line))
    , m_serial(std::make_shared<MemorySerialPort*>(nullptr)) {
    // The sessions reopen lost adapters by the line's time.
    setSessionClock(m_line.clock);
    if (portType == PortType::Simulated) {
        SimulatedLineRegistry::install(port, m_line.line);
    } else {
        if (portType == PortType::DS9097U) {
            m_emulator = std::make_shared<Ds2480bEmulator>(m_line.line);
            m_peer = m_emulator;
        } else {
            m_peer = std::make_shared<Ds9097eEmulator>(m_line.line);
        }
        auto peer = m_peer;
        auto slot = m_serial;
        setSerialPortFactory([peer, slot](const QString& device) {
            auto serial = std::make_unique<MemorySerialPort>(peer, device);
            *slot = serial.get();
            return serial;
        });
    }
}

AdapterRig::~AdapterRig() {
    if (m_handle > 0)
        TMEndSession(m_handle);
    setSessionClock({});
    if (m_portType == PortType::Simulated)
        SimulatedLineRegistry::remove(m_port);
    else
        setSerialPortFactory({});
}

TMSetupResult AdapterRig::open() {
    const TMStartResult start =
        TMExtendedStartSession(static_cast<std::int16_t>(m_port), static_cast<std::int16_t>(m_portType));
    if (!start.ok())
        return TMSetupResult::Failed;
    m_handle = start.handle;
    return TMSetup(m_handle);
}

Status AdapterRig::readScratchpad(const RomCode& rom, QByteArray* bytes) {
    std::array<std::int16_t, 9> elements{};
    rom.toInt16(elements);
    if (const Status st = TMRom(m_handle, 0, elements); st != Status::Done)
        return st;
    const TMBlockResult r = TMBlock(m_handle, Select::Match, QByteArray::fromHex("BEFFFFFFFFFFFFFFFFFF"));
    if (!r.ok())
        return r.status;
    *bytes = r.received.mid(1);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->constData());
    return crc8(std::span<const std::uint8_t>(data, 9)) == 0 ? Status::Done : Status::CrcError;
}

double decodeDs18b20(const QByteArray& pad) {
    const auto raw =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(pad[0]) | (static_cast<std::uint8_t>(pad[1]) << 8));
    return raw / 16.0;
}

double decodeDs18s20(const QByteArray& pad) {
    const auto raw =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(pad[0]) | (static_cast<std::uint8_t>(pad[1]) << 8));
    const double t = raw / 2.0;
    const int perC = static_cast<std::uint8_t>(pad[7]);
    if (perC == 0)
        return t;
    return std::floor(t) - 0.25 + (perC - static_cast<std::uint8_t>(pad[6])) / static_cast<double>(perC);
}
