#pragma once

#include "ManualClock.h"
#include "TmexDriver.h"

#include <QList>
#include <QVector>

#include <cstdint>
#include <deque>
#include <vector>

// A scripted stand-in for the 1-Wire driver: a few DS18S20/DS18B20 thermometers that answer the commands the engine
// sends, with faults, and scripted answers for the start of a session and the line check. Time comes from the
// test's ManualClock.
class FakeDriver : public TmexDriver {
public:
    enum class Fault { None, Absent, Crc, Busy, Dead };
    struct Sensor {
        RomBuffer rom{};
        float temperature = 20.0f;
        Fault fault = Fault::None;
        bool parasite = false;
        // Alarm registers and configuration, in the scratchpad and in the EEPROM.
        std::uint8_t th = 75, tl = 70, config = 0x7F;
        std::uint8_t eepromTh = 75, eepromTl = 70, eepromConfig = 0x7F;
        bool converted = false; // until then the scratchpad holds the power-on 85.0
        std::int64_t conversionEndMs = -1;
        int copies = 0;
    };

    explicit FakeDriver(EngineClock& clock)
        : m_clock(clock) {}

    // Adds a thermometer with a valid ROM (CRC included); returns its index in sensors.
    int addSensor(int family, float temperature);
    std::vector<Sensor> sensors;
    bool noPresence = false;
    std::deque<std::int32_t> startAnswers; // then 1
    std::deque<std::int16_t> setupAnswers; // then 1
    int starts = 0;
    QList<std::int16_t> touched; // every byte sent, in order
    QStringList calls;           // session calls and level changes

    std::int32_t TMExtendedStartSession(std::int16_t port, std::int16_t portType, const QString& portDevice) override;
    std::int16_t TMSetup(std::int32_t session) override;
    void TMEndSession(std::int32_t session) override;
    void TMClose(std::int32_t session) override;
    void TMRom(std::int32_t session, std::int32_t state, RomBuffer& rom) override;
    std::int16_t TMAccess(std::int32_t session, std::int32_t state) override;
    std::int16_t TMTouchReset(std::int32_t session) override;
    std::int16_t TMTouchByte(std::int32_t session, std::int16_t byte) override;
    void TMOneWireLevel(std::int32_t session, std::int16_t operation, std::int16_t level, std::int16_t primed) override;
    std::int16_t TMFamilySearchSetup(std::int32_t session, std::int32_t state, std::int16_t family) override;
    std::int16_t TMNext(std::int32_t session, std::int32_t state) override;

    // The nine bytes Read Scratchpad gives now, CRC last.
    std::array<std::uint8_t, 9> scratchpad(const Sensor& s) const;

private:
    enum class Mode { Idle, RomCommand, Command, Converting, ReadScratchpad, WriteScratchpad, ReadPower };
    bool sessionOk(std::int32_t session) const { return session > 0; }
    std::vector<Sensor*> selectedSensors();

    EngineClock& m_clock;
    std::int32_t m_session = 0;
    RomBuffer m_rom{};
    int m_selected = -1; // sensor index, -2 all (Skip ROM)
    Mode m_mode = Mode::Idle;
    int m_position = 0;
    std::vector<RomBuffer> m_search;
    std::size_t m_searchNext = 0;
    RomBuffer m_found{};
};
