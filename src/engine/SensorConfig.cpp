#include "SensorConfig.h"

#include "BusThread.h"
#include "EngineClock.h"
#include "EngineState.h"
#include "MessageSink.h"
#include "ThermometerJobs.h"

#include <cmath>

using namespace ThermometerJobs;

namespace {

TmexDriver::RomBuffer romOf(DeviceRecord& d) {
    d.Rom[8] = 0;
    TmexDriver::RomBuffer rom{};
    std::copy(d.Rom.begin(), d.Rom.begin() + 8, rom.begin());
    return rom;
}

QString resolutionText(std::uint8_t configuration) {
    switch (configuration) {
    case 31:
        return QStringLiteral("9-bit");
    case 63:
        return QStringLiteral("10-bit");
    case 95:
        return QStringLiteral("11-bit");
    case 127:
        return QStringLiteral("12-bit");
    default:
        return {};
    }
}

// What the read job saw, in the order the page is filled.
struct ConfigRead {
    bool present = false;
    bool selected = false;
    ScratchpadRead scratchpad;
    // The CRC holds and the bytes are not the nine zeros of a line held low, which pass the CRC too.
    bool intact = false;
    bool reselected = false;
    bool externalPower = false;
};

// The write job's outcome: each failed check shows the message once.
struct LimitsWrite {
    int failedChecks = 0;
};

} // namespace

SensorConfig::SensorConfig(EngineContext& context, BusThread& bus, QObject* parent)
    : QObject(parent)
    , m_c(context)
    , m_bus(bus) {}

QString SensorConfig::notAvailableText() {
    return QStringLiteral("- - - - -");
}

QString SensorConfig::readErrorText() {
    return QStringLiteral("Ошибка чтения");
}

QString SensorConfig::writeErrorText() {
    return QStringLiteral("Ошибка записи блокнотной памяти!");
}

int SensorConfig::registerValue(float limit) {
    const double r = std::nearbyint(double(limit)); // ties to even
    return r < 0 ? static_cast<int>(r) + 256 : static_cast<int>(r);
}

void SensorConfig::ReadSensorConfig(int device, std::function<void(const Fields&)> done) {
    if (m_c.state.MonitoringOn) {
        Fields f;
        f.th = f.tl = f.power = f.resolution = notAvailableText();
        f.resolutionEnabled = false;
        done(f);
        return;
    }
    if (device < 1 || device > Tables::lastIndex(m_c.devices)) {
        done({});
        return;
    }
    DeviceRecord& d = m_c.devices[std::size_t(device)];
    const TmexDriver::RomBuffer rom = romOf(d);
    const int family = d.family();
    m_bus.run<ConfigRead>(
        this,
        [rom](BusAccess& bus) {
            ConfigRead r;
            r.present = bus.driver.TMTouchReset(bus.session) == 1;
            if (!r.present)
                return r;
            setRom(bus, rom);
            r.selected = readScratchpad(bus, r.scratchpad);
            r.intact =
                r.selected && r.scratchpad.crc() == 0 && !isDeadScratchpad(r.scratchpad.bytes, r.scratchpad.crcByte);
            if (!r.intact)
                return r;
            std::vector<std::uint8_t> power{Command::ReadPowerSupply, Command::ReadSlot};
            r.reselected = selectAndTouch(bus, power);
            r.externalPower = r.reselected && power[1] == 1;
            return r;
        },
        [family, done = std::move(done)](ConfigRead& r) {
            Fields f;
            if (!r.present || (r.selected && !r.intact)) {
                f.th = f.tl = f.power = readErrorText();
                done(f);
                return;
            }
            if (!r.selected) {
                done(f);
                return;
            }
            f.th = QString::number(r.scratchpad.bytes[2]);
            f.tl = QString::number(r.scratchpad.bytes[3]);
            if (family == DeviceRecord::FamilyDS18S20) {
                f.resolution = QStringLiteral("9-bit");
                f.resolutionEnabled = false;
            } else if (family == DeviceRecord::FamilyDS18B20) {
                const QString text = resolutionText(r.scratchpad.bytes[4]);
                if (!text.isEmpty())
                    f.resolution = text;
            }
            if (r.reselected)
                f.power = r.externalPower ? QStringLiteral("Внешнее") : QStringLiteral("Паразитное");
            done(f);
        });
}

void SensorConfig::WriteSensorLimits(int device, std::function<void()> done) {
    if (device < 1 || device > Tables::lastIndex(m_c.devices)) {
        if (done)
            done();
        return;
    }
    DeviceRecord& d = m_c.devices[std::size_t(device)];
    const TmexDriver::RomBuffer rom = romOf(d);
    const bool keepsConfiguration = d.family() == DeviceRecord::FamilyDS18B20;
    const int th = registerValue(d.TempMax);
    const int tl = registerValue(d.TempMin);
    m_bus.run<LimitsWrite>(
        this,
        [rom, keepsConfiguration, th, tl](BusAccess& bus) {
            LimitsWrite w;
            if (bus.driver.TMTouchReset(bus.session) != 1)
                return w;
            setRom(bus, rom);
            std::vector<std::uint8_t> write{std::uint8_t(Command::WriteScratchpad), std::uint8_t(th & 0xFF),
                                            std::uint8_t(tl & 0xFF)};
            if (keepsConfiguration) {
                // Write Scratchpad takes a configuration byte after TL on this family: send back the one it has,
                // so that writing the limits never changes the resolution. Unknown, nothing is written.
                ScratchpadRead before;
                if (!readScratchpad(bus, before) || before.crc() != 0 ||
                    isDeadScratchpad(before.bytes, before.crcByte)) {
                    ++w.failedChecks;
                    return w;
                }
                write.push_back(before.bytes[4]);
            }
            selectAndTouch(bus, write);
            ScratchpadRead after;
            // A read that found nobody, or a line held low, leaves nine zero bytes that pass the CRC: they would
            // verify limits of 0 without the thermometer ever having answered.
            const bool read = readScratchpad(bus, after) && !isDeadScratchpad(after.bytes, after.crcByte);
            if (!read || after.crc() != 0 || after.bytes[2] != th || after.bytes[3] != tl) {
                // Copying what was not written as asked would put it into the EEPROM for good.
                ++w.failedChecks;
                return w;
            }
            // A parasite-powered thermometer needs the strong pull-up through the copy.
            std::vector<std::uint8_t> copy{Command::CopyScratchpad};
            selectAndTouch(bus, copy, true);
            bus.clock.sleepMs(50);
            endStrongPullup(bus);
            if (bus.driver.TMAccess(bus.session, bus.state) != 1)
                ++w.failedChecks;
            return w;
        },
        [this, done = std::move(done)](LimitsWrite& w) {
            for (int i = 0; i < w.failedChecks; ++i)
                m_c.messages.showMessage(writeErrorText(), MessageIcon::Error);
            if (done)
                done();
        });
}
