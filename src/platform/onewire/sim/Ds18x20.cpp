#include "Ds18x20.h"

#include "Crc8.h"
#include "OneWireLog.h"

#include <algorithm>
#include <cmath>

namespace onewire {

namespace {
constexpr std::uint8_t SearchRomCmd = 0xF0;
constexpr std::uint8_t AlarmSearchCmd = 0xEC;
constexpr std::uint8_t ReadRomCmd = 0x33;
constexpr std::uint8_t MatchRomCmd = 0x55;
constexpr std::uint8_t SkipRomCmd = 0xCC;
constexpr double PowerOnCelsius = 85.0;

std::uint8_t configForResolution(int resolution) {
    return static_cast<std::uint8_t>(((std::clamp(resolution, 9, 12) - 9) << 5) | 0x1F);
}
} // namespace

Ds18x20::Ds18x20(const Settings& settings)
    : m_settings(settings) {
    m_eeTh = settings.th;
    m_eeTl = settings.tl;
    m_eeConfig = configForResolution(settings.resolution);
    powerOnReset();
    m_powerOnResets = 0;
}

bool Ds18x20::isDs18b20() const {
    return m_settings.rom.family() == 0x28;
}

int Ds18x20::resolution() const {
    return isDs18b20() ? ((m_pad[4] >> 5) & 0x03) + 9 : 9;
}

std::int64_t Ds18x20::conversionTimeUs(std::uint8_t family, int resolution) {
    if (family != 0x28)
        return 750000;
    switch (std::clamp(resolution, 9, 12)) {
    case 9:
        return 93750;
    case 10:
        return 187500;
    case 11:
        return 375000;
    default:
        return 750000;
    }
}

std::int16_t Ds18x20::temperatureRegister(std::uint8_t family, int resolution, double celsius) {
    const double t = std::clamp(celsius, -55.0, 125.0);
    if (family != 0x28)
        return static_cast<std::int16_t>(std::lround(t * 2.0));
    const int step = 1 << (12 - std::clamp(resolution, 9, 12)); // in 1/16 °C
    return static_cast<std::int16_t>(std::lround(t * 16.0 / step) * step);
}

std::uint8_t Ds18x20::countRemain(double celsius) {
    // The DS18S20 reports TEMP_READ - 0.25 + (COUNT_PER_C - COUNT_REMAIN) / COUNT_PER_C with COUNT_PER_C 16,
    // where TEMP_READ is the 0.5 °C reading with its half-degree bit dropped.
    const double t = std::clamp(celsius, -55.0, 125.0);
    const int raw = static_cast<int>(std::lround(t * 2.0));
    const double tempRead = std::floor(raw / 2.0);
    return static_cast<std::uint8_t>(std::clamp(std::lround(16.0 * (tempRead + 0.75 - t)), 0L, 16L));
}

void Ds18x20::powerOnReset() {
    ++m_powerOnResets;
    const auto reg = static_cast<std::uint16_t>(temperatureRegister(m_settings.rom.family(), 12, PowerOnCelsius));
    m_pad[0] = static_cast<std::uint8_t>(reg & 0xFF);
    m_pad[1] = static_cast<std::uint8_t>(reg >> 8);
    m_pad[2] = m_eeTh;
    m_pad[3] = m_eeTl;
    if (isDs18b20()) {
        m_pad[4] = m_eeConfig;
        m_pad[5] = 0xFF;
        m_pad[6] = 0x0C;
        m_pad[7] = 0x10;
    } else {
        m_pad[4] = 0xFF;
        m_pad[5] = 0xFF;
        m_pad[6] = 0x0C;
        m_pad[7] = 0x10;
    }
    m_state = State::Idle;
    m_converting = false;
    m_conversionNeverEnds = false;
    m_copying = false;
}

std::array<std::uint8_t, 9> Ds18x20::scratchpad() const {
    std::array<std::uint8_t, 9> bytes{};
    std::copy(m_pad.begin(), m_pad.end(), bytes.begin());
    bytes[8] = crc8(m_pad);
    return bytes;
}

std::array<std::uint8_t, 3> Ds18x20::eeprom() const {
    return {m_eeTh, m_eeTl, isDs18b20() ? m_eeConfig : std::uint8_t(0)};
}

void Ds18x20::setFault(Fault fault, double rate) {
    m_settings.fault = fault;
    m_settings.faultRate = rate;
}

bool Ds18x20::faultHits(Fault fault, const LineContext& ctx) const {
    if (m_settings.fault != fault)
        return false;
    return m_settings.faultRate >= 1.0 || ctx.random.generateDouble() < m_settings.faultRate;
}

bool Ds18x20::alarmCondition() const {
    const auto reg = static_cast<std::int16_t>(m_pad[0] | (m_pad[1] << 8));
    const int whole = isDs18b20() ? (reg >> 4) : (reg >> 1);
    return whole >= static_cast<std::int8_t>(m_pad[2]) || whole <= static_cast<std::int8_t>(m_pad[3]);
}

bool Ds18x20::poweredThrough(std::int64_t startUs, std::int64_t endUs, const LineContext& ctx) const {
    if (!m_settings.parasite)
        return true;
    const std::int64_t checked = std::min(ctx.nowUs, endUs);
    if (!ctx.power.covers(startUs, checked))
        return false;
    // The pull-up must also still be on while the work goes on.
    return ctx.nowUs >= endUs || ctx.power.untilUs > ctx.nowUs;
}

void Ds18x20::latchConversion() {
    const int res = resolution();
    const auto reg = static_cast<std::uint16_t>(temperatureRegister(m_settings.rom.family(), res, m_convCelsius));
    m_pad[0] = static_cast<std::uint8_t>(reg & 0xFF);
    m_pad[1] = static_cast<std::uint8_t>(reg >> 8);
    if (isDs18b20())
        m_pad[6] = static_cast<std::uint8_t>(0x10 - (m_pad[0] & 0x0F));
    else
        m_pad[6] = countRemain(m_convCelsius);
    m_converting = false;
}

void Ds18x20::settle(const LineContext& ctx) {
    if (m_converting) {
        const std::int64_t end = m_conversionNeverEnds ? PowerWindow::Forever : m_convEndUs;
        if (!poweredThrough(m_convStartUs, end, ctx)) {
            qCDebug(lcOneWireSim) << m_settings.rom.toHex() << "lost parasite power during a conversion";
            powerOnReset();
            return;
        }
        if (!m_conversionNeverEnds && ctx.nowUs >= m_convEndUs)
            latchConversion();
    }
    if (m_copying) {
        const std::int64_t end = m_copyStartUs + CopyTimeUs;
        if (!poweredThrough(m_copyStartUs, end, ctx)) {
            qCDebug(lcOneWireSim) << m_settings.rom.toHex() << "lost parasite power while copying to EEPROM";
            powerOnReset();
            return;
        }
        if (ctx.nowUs >= end) {
            m_eeTh = m_pad[2];
            m_eeTl = m_pad[3];
            if (isDs18b20())
                m_eeConfig = m_pad[4];
            m_copying = false;
        }
    }
}

bool Ds18x20::resetPulse(const LineContext& ctx) {
    if (faultHits(Fault::Absent, ctx)) {
        m_state = State::Idle;
        return false;
    }
    qCDebug(lcOneWireSim) << m_settings.rom.toHex() << "at" << ctx.nowUs << "us reset"
                          << (m_converting ? "while converting" : "");
    m_state = State::RomCommand;
    m_bit = 0;
    m_shift = 0;
    return true;
}

bool Ds18x20::slotDrive(const LineContext& ctx) {
    Q_UNUSED(ctx);
    switch (m_state) {
    case State::SearchRom:
        if (m_searchPhase == 0)
            return m_settings.rom.bit(m_bit);
        if (m_searchPhase == 1)
            return !m_settings.rom.bit(m_bit);
        return true;
    case State::ReadRom:
        return m_settings.rom.bit(m_bit);
    case State::ReadScratchpad:
        return m_bit >= 72 || ((m_readOut[m_bit / 8] >> (m_bit % 8)) & 1) != 0;
    case State::ConvertStatus:
        return m_settings.parasite || !m_converting;
    case State::CopyStatus:
        return m_settings.parasite || !m_copying;
    case State::PowerSupply:
        return !m_settings.parasite;
    default:
        return true;
    }
}

void Ds18x20::slotSample(bool line, const LineContext& ctx) {
    switch (m_state) {
    case State::RomCommand:
    case State::FunctionCommand:
    case State::WriteScratchpad:
        if (line)
            m_shift |= static_cast<std::uint8_t>(1u << m_bit);
        if (++m_bit < 8)
            return;
        m_bit = 0;
        {
            const std::uint8_t value = m_shift;
            m_shift = 0;
            if (m_state == State::RomCommand)
                dispatchRomCommand(value);
            else if (m_state == State::FunctionCommand)
                dispatchFunction(value, ctx);
            else
                storeWrittenByte(value);
        }
        return;
    case State::MatchRom:
        if (line != m_settings.rom.bit(m_bit)) {
            m_state = State::Idle;
            return;
        }
        if (++m_bit == 64) {
            m_state = State::FunctionCommand;
            m_bit = 0;
        }
        return;
    case State::SearchRom:
        if (m_searchPhase < 2) {
            ++m_searchPhase;
            return;
        }
        if (line != m_settings.rom.bit(m_bit)) {
            m_state = State::Idle;
            return;
        }
        m_searchPhase = 0;
        if (++m_bit == 64) {
            m_state = State::FunctionCommand;
            m_bit = 0;
        }
        return;
    case State::ReadRom:
        if (++m_bit == 64) {
            m_state = State::FunctionCommand;
            m_bit = 0;
        }
        return;
    case State::ReadScratchpad:
        if (m_bit < 72)
            ++m_bit;
        return;
    default:
        return;
    }
}

void Ds18x20::dispatchRomCommand(std::uint8_t command) {
    m_bit = 0;
    m_searchPhase = 0;
    switch (command) {
    case SearchRomCmd:
        m_state = State::SearchRom;
        return;
    case AlarmSearchCmd:
        m_state = alarmCondition() ? State::SearchRom : State::Idle;
        return;
    case ReadRomCmd:
        m_state = State::ReadRom;
        return;
    case MatchRomCmd:
        m_state = State::MatchRom;
        return;
    case SkipRomCmd:
        m_state = State::FunctionCommand;
        return;
    default:
        m_state = State::Idle;
        return;
    }
}

void Ds18x20::dispatchFunction(std::uint8_t command, const LineContext& ctx) {
    m_bit = 0;
    m_byte = 0;
    switch (command) {
    case ConvertT: {
        const int res = resolution();
        m_converting = true;
        m_conversionNeverEnds = faultHits(Fault::Busy, ctx);
        m_convStartUs = ctx.nowUs;
        m_convEndUs = ctx.nowUs + conversionTimeUs(m_settings.rom.family(), res);
        m_convCelsius = m_settings.temperature.at(static_cast<double>(ctx.nowUs) / 1e6);
        m_state = State::ConvertStatus;
        qCDebug(lcOneWireSim) << m_settings.rom.toHex() << "at" << ctx.nowUs << "us converts" << m_convCelsius
                              << "°C at" << res << "bits" << (m_conversionNeverEnds ? "(never ends)" : "");
        return;
    }
    case ReadScratchpad:
        m_readOut = scratchpad();
        qCDebug(lcOneWireSim) << m_settings.rom.toHex() << "at" << ctx.nowUs << "us reads out"
                              << QByteArray(reinterpret_cast<const char*>(m_readOut.data()), 9).toHex(' ')
                              << (m_converting ? "while converting" : "");
        if (faultHits(Fault::Crc, ctx)) {
            const auto index = static_cast<int>(ctx.random.bounded(9));
            m_readOut[index] ^= static_cast<std::uint8_t>(1u << ctx.random.bounded(8));
            qCDebug(lcOneWireSim) << m_settings.rom.toHex() << "corrupts scratchpad byte" << index;
        }
        m_state = State::ReadScratchpad;
        return;
    case WriteScratchpad:
        m_state = State::WriteScratchpad;
        return;
    case CopyScratchpad:
        m_copying = true;
        m_copyStartUs = ctx.nowUs;
        m_state = State::CopyStatus;
        return;
    case RecallE2:
        m_pad[2] = m_eeTh;
        m_pad[3] = m_eeTl;
        if (isDs18b20())
            m_pad[4] = m_eeConfig;
        m_state = State::RecallStatus;
        return;
    case ReadPowerSupply:
        m_state = State::PowerSupply;
        return;
    default:
        m_state = State::Idle;
        return;
    }
}

void Ds18x20::storeWrittenByte(std::uint8_t value) {
    // Each byte lands as it arrives, so a reset after TH and TL keeps those two.
    if (m_byte == 0)
        m_pad[2] = value;
    else if (m_byte == 1)
        m_pad[3] = value;
    else if (m_byte == 2 && isDs18b20())
        m_pad[4] = static_cast<std::uint8_t>((value & 0x60) | 0x1F);
    ++m_byte;
    if (m_byte >= (isDs18b20() ? 3 : 2))
        m_state = State::Idle;
}

} // namespace onewire
