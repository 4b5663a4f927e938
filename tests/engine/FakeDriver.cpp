#include "FakeDriver.h"

#include "RunningCrc.h"

#include <algorithm>
#include <cmath>

int FakeDriver::addSensor(int family, float temperature) {
    Sensor s;
    std::uint8_t bytes[8] = {static_cast<std::uint8_t>(family),
                             static_cast<std::uint8_t>(0x10 + sensors.size()),
                             0x5A,
                             0x3C,
                             0x01,
                             0x00,
                             0x00,
                             0};
    bytes[7] = crc8(std::span(bytes, 7));
    for (int i = 0; i < 8; ++i)
        s.rom[std::size_t(i)] = bytes[i];
    s.temperature = temperature;
    if (family == 0x10)
        s.config = s.eepromConfig = 0xFF;
    sensors.push_back(s);
    return static_cast<int>(sensors.size()) - 1;
}

std::int32_t FakeDriver::TMExtendedStartSession(std::int16_t, std::int16_t, const QString&) {
    ++starts;
    std::int32_t answer = 1;
    if (!startAnswers.empty()) {
        answer = startAnswers.front();
        startAnswers.pop_front();
    }
    if (answer > 0)
        m_session = answer;
    return answer;
}

std::int16_t FakeDriver::TMSetup(std::int32_t) {
    calls.append(QStringLiteral("TMSetup"));
    if (setupAnswers.empty())
        return 1;
    const std::int16_t a = setupAnswers.front();
    setupAnswers.pop_front();
    return a;
}

void FakeDriver::TMEndSession(std::int32_t session) {
    calls.append(QStringLiteral("TMEndSession %1").arg(session));
}

void FakeDriver::TMClose(std::int32_t session) {
    calls.append(QStringLiteral("TMClose %1").arg(session));
}

void FakeDriver::TMRom(std::int32_t, std::int32_t, RomBuffer& rom) {
    if (rom[0] == 0)
        rom = m_found;
    else
        m_rom = rom;
}

std::int16_t FakeDriver::TMAccess(std::int32_t session, std::int32_t) {
    m_mode = Mode::Idle;
    m_selected = -1;
    if (!sessionOk(session) || noPresence)
        return 0;
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        if (sensors[i].rom == m_rom && sensors[i].fault != Fault::Absent) {
            m_selected = static_cast<int>(i);
            m_mode = Mode::Command;
            return 1;
        }
    }
    return 0;
}

std::int16_t FakeDriver::TMTouchReset(std::int32_t session) {
    m_mode = Mode::Idle;
    m_selected = -1;
    if (!sessionOk(session) || noPresence)
        return 0;
    const bool present =
        std::any_of(sensors.begin(), sensors.end(), [](const Sensor& s) { return s.fault != Fault::Absent; });
    if (present)
        m_mode = Mode::RomCommand;
    return present ? 1 : 0;
}

std::vector<FakeDriver::Sensor*> FakeDriver::selectedSensors() {
    std::vector<Sensor*> list;
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        if ((m_selected == -2 && sensors[i].fault != Fault::Absent) || m_selected == static_cast<int>(i))
            list.push_back(&sensors[i]);
    }
    return list;
}

std::array<std::uint8_t, 9> FakeDriver::scratchpad(const Sensor& s) const {
    std::array<std::uint8_t, 9> p{};
    if (s.fault == Fault::Dead)
        return p;
    const float t = s.converted ? s.temperature : 85.0f;
    if (s.rom[0] == 0x28) {
        const int raw = static_cast<int>(std::lround(t * 16)) & 0xFFFF;
        p = {std::uint8_t(raw & 0xFF), std::uint8_t(raw >> 8), s.th, s.tl, s.config, 0xFF, 0x0C, 0x10, 0};
    } else {
        const int half = static_cast<int>(std::lround(t * 2)) & 0xFFFF;
        p = {std::uint8_t(half & 0xFF), std::uint8_t(half >> 8), s.th, s.tl, 0xFF, 0xFF, 0x0C, 0x10, 0};
    }
    p[8] = crc8(std::span(p.data(), 8));
    if (s.fault == Fault::Crc)
        p[1] ^= 0x40;
    return p;
}

std::int16_t FakeDriver::TMTouchByte(std::int32_t session, std::int16_t byte) {
    touched.append(byte);
    if (!sessionOk(session))
        return 0;
    if (m_mode == Mode::RomCommand && byte == 0xCC && !noPresence) {
        m_selected = -2;
        m_mode = Mode::Command;
        return byte;
    }
    const auto selected = selectedSensors();
    if (noPresence || selected.empty())
        return byte; // nobody pulls the line low
    Sensor& s = *selected.front();
    switch (m_mode) {
    case Mode::ReadScratchpad: {
        const auto p = scratchpad(s);
        return m_position < 9 ? std::int16_t(byte & p[std::size_t(m_position++)]) : byte;
    }
    case Mode::WriteScratchpad: {
        const auto b = static_cast<std::uint8_t>(byte);
        if (m_position == 0)
            s.th = b;
        else if (m_position == 1)
            s.tl = b;
        else if (m_position == 2 && s.rom[0] == 0x28)
            s.config = b;
        ++m_position;
        return byte;
    }
    case Mode::ReadPower:
        return s.parasite ? 0 : byte;
    case Mode::Converting: {
        // Read slots show 0 while any selected device still converts.
        const std::int64_t t = static_cast<std::int64_t>(m_clock.tickCountMs());
        const bool busy =
            std::any_of(selected.begin(), selected.end(), [t](Sensor* x) { return x->conversionEndMs > t; });
        return busy ? 0 : byte;
    }
    case Mode::Idle:
    case Mode::RomCommand:
        return byte;
    case Mode::Command:
        break;
    }
    const std::int64_t now = static_cast<std::int64_t>(m_clock.tickCountMs());
    switch (byte) {
    case 0xB8:
        for (Sensor* x : selected) {
            x->th = x->eepromTh;
            x->tl = x->eepromTl;
            x->config = x->eepromConfig;
        }
        return byte;
    case 0x44:
        for (Sensor* x : selected) {
            const int bits = x->rom[0] == 0x28 ? ((x->config >> 5) & 3) + 9 : 12;
            x->conversionEndMs = x->fault == Fault::Busy ? INT64_MAX : now + (750 >> (12 - bits));
            x->converted = true;
        }
        m_mode = Mode::Converting;
        return byte;
    case 0xBE:
        m_mode = Mode::ReadScratchpad;
        m_position = 0;
        return byte;
    case 0x4E:
        m_mode = Mode::WriteScratchpad;
        m_position = 0;
        return byte;
    case 0x48:
        for (Sensor* x : selected) {
            x->eepromTh = x->th;
            x->eepromTl = x->tl;
            x->eepromConfig = x->config;
            ++x->copies;
        }
        return byte;
    case 0xB4:
        m_mode = Mode::ReadPower;
        return byte;
    default:
        return byte;
    }
}

void FakeDriver::TMOneWireLevel(std::int32_t, std::int16_t operation, std::int16_t level, std::int16_t primed) {
    calls.append(QStringLiteral("TMOneWireLevel %1 %2 %3").arg(operation).arg(level).arg(primed));
}

std::int16_t FakeDriver::TMFamilySearchSetup(std::int32_t session, std::int32_t, std::int16_t family) {
    m_search.clear();
    m_searchNext = 0;
    if (!sessionOk(session) || noPresence)
        return 1;
    // The search goes on past the family to every later ROM, as a real one does.
    for (const Sensor& s : sensors) {
        if (s.fault != Fault::Absent && s.rom[0] >= family)
            m_search.push_back(s.rom);
    }
    std::sort(m_search.begin(), m_search.end());
    return 1;
}

std::int16_t FakeDriver::TMNext(std::int32_t, std::int32_t) {
    if (m_searchNext >= m_search.size())
        return 0;
    m_found = m_search[m_searchNext++];
    return 1;
}
