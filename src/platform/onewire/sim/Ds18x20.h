#pragma once

#include "SimulatedDevice.h"
#include "TemperatureProfile.h"

#include <array>
#include <cstdint>

namespace onewire {

// A simulated DS18S20 (family 0x10) or DS18B20 (family 0x28) as their datasheets describe them: ROM
// commands (Search, Alarm Search, Read, Match, Skip), Convert T taking the conversion time of its resolution,
// Read/Write/Copy Scratchpad, Recall E2, Read Power Supply, the 85.0 power-on value, and parasite power: a
// parasite device loses its power, and restarts from power-on, when the strong pull-up does not hold through
// a conversion or an EEPROM copy.
class Ds18x20 : public SimulatedDevice {
public:
    enum class Fault {
        None,
        Absent, // no presence and no answer to anything until the next reset
        Crc,    // one scratchpad byte read corrupted
        Busy,   // the conversion never ends
    };

    struct Settings {
        RomCode rom; // the family byte chooses the model
        TemperatureProfile temperature;
        int resolution = 12; // DS18B20: 9..12
        bool parasite = false;
        Fault fault = Fault::None;
        double faultRate = 1.0; // chance per reset (Absent), per Read Scratchpad (Crc), per Convert T (Busy)
        std::uint8_t th = 75;   // EEPROM contents at start
        std::uint8_t tl = 70;
    };

    static constexpr std::uint8_t ConvertT = 0x44;
    static constexpr std::uint8_t ReadScratchpad = 0xBE;
    static constexpr std::uint8_t WriteScratchpad = 0x4E;
    static constexpr std::uint8_t CopyScratchpad = 0x48;
    static constexpr std::uint8_t RecallE2 = 0xB8;
    static constexpr std::uint8_t ReadPowerSupply = 0xB4;
    static constexpr std::int64_t CopyTimeUs = 10000;

    explicit Ds18x20(const Settings& settings);

    static std::int64_t conversionTimeUs(std::uint8_t family, int resolution);
    // The temperature register a conversion of celsius leaves (DS18B20: 1/16 °C steps at the resolution;
    // DS18S20: 0.5 °C steps), and the DS18S20's COUNT_REMAIN for it.
    static std::int16_t temperatureRegister(std::uint8_t family, int resolution, double celsius);
    static std::uint8_t countRemain(double celsius);

    bool isDs18b20() const;
    const Settings& settings() const { return m_settings; }
    int resolution() const;

    // Inspection and control, through SimulatedLine::withDevice.
    std::array<std::uint8_t, 9> scratchpad() const; // bytes 0..7 and their CRC
    std::array<std::uint8_t, 3> eeprom() const;     // TH, TL, configuration (DS18S20: 0)
    bool converting() const { return m_converting; }
    int powerOnResets() const { return m_powerOnResets; }
    void setTemperature(const TemperatureProfile& profile) { m_settings.temperature = profile; }
    void setFault(Fault fault, double rate);
    void setParasite(bool parasite) { m_settings.parasite = parasite; }

    RomCode rom() const override { return m_settings.rom; }
    void settle(const LineContext& ctx) override;
    bool resetPulse(const LineContext& ctx) override;
    bool slotDrive(const LineContext& ctx) override;
    void slotSample(bool line, const LineContext& ctx) override;
    bool takesPartInSlots() const override { return m_state != State::Idle; }

private:
    enum class State {
        Idle,
        RomCommand,
        MatchRom,
        SearchRom,
        ReadRom,
        FunctionCommand,
        ConvertStatus,
        ReadScratchpad,
        WriteScratchpad,
        CopyStatus,
        RecallStatus,
        PowerSupply,
    };

    void powerOnReset();
    bool faultHits(Fault fault, const LineContext& ctx) const;
    bool alarmCondition() const;
    bool poweredThrough(std::int64_t startUs, std::int64_t endUs, const LineContext& ctx) const;
    void latchConversion();
    void dispatchRomCommand(std::uint8_t command);
    void dispatchFunction(std::uint8_t command, const LineContext& ctx);
    void storeWrittenByte(std::uint8_t value);

    Settings m_settings;
    // Scratchpad bytes 0..7 and EEPROM.
    std::array<std::uint8_t, 8> m_pad{};
    std::uint8_t m_eeTh = 0;
    std::uint8_t m_eeTl = 0;
    std::uint8_t m_eeConfig = 0;

    State m_state = State::Idle;
    int m_bit = 0;
    int m_byte = 0;
    int m_searchPhase = 0;
    std::uint8_t m_shift = 0;
    std::array<std::uint8_t, 9> m_readOut{};

    bool m_converting = false;
    bool m_conversionNeverEnds = false;
    std::int64_t m_convStartUs = 0;
    std::int64_t m_convEndUs = 0;
    double m_convCelsius = 0.0;
    bool m_copying = false;
    std::int64_t m_copyStartUs = 0;
    int m_powerOnResets = 0;
};

} // namespace onewire
