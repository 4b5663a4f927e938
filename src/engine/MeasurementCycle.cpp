#include "MeasurementCycle.h"

#include "BusThread.h"
#include "EngineClock.h"
#include "EngineServices.h"
#include "EngineState.h"
#include "EngineView.h"
#include "ObjectValues.h"
#include "Options.h"
#include "ReadingCode.h"
#include "ReadingDelivery.h"
#include "ThermometerJobs.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ThermometerJobs;

namespace {

// A window timer of 0 ms never fires, which would halt monitoring; the cycle keeps at least 1 ms, which also keeps
// a 0 ms setting from spinning the event loop.
constexpr int MinimumIntervalMs = 1;
constexpr int WatchdogTickMs = 50;

int timerInterval(double ms) {
    const double rounded = std::nearbyint(ms); // ties to even
    if (!(rounded >= MinimumIntervalMs))
        return MinimumIntervalMs;
    return rounded > 1e9 ? 1000000000 : static_cast<int>(rounded);
}

} // namespace

MeasurementCycle::MeasurementCycle(EngineContext& context, BusThread& bus, QObject* parent)
    : QObject(parent)
    , m_c(context)
    , m_bus(bus)
    , m_watchdog(context.clock.createTimer())
    , m_ready(context.clock.createTimer())
    , m_fastReady(context.clock.createTimer())
    , m_readAgain(context.clock.createTimer()) {
    m_watchdog->setHandler([this] { onWatchdog(); });
    m_ready->setHandler([this] { onReadyTimer(); });
    m_fastReady->setHandler([this] { onFastReadyTimer(); });
    m_readAgain->setHandler([this] { onReadAgainTimer(); });
}

MeasurementCycle::~MeasurementCycle() = default;

QString MeasurementCycle::disabledText() {
    return QStringLiteral("Выкл.");
}

QString MeasurementCycle::busErrorLine() {
    return QStringLiteral(" - Ошибка инициализации сети MicroLan");
}

void MeasurementCycle::startMonitoring() {
    m_c.state.MonitoringOn = true;
    StartPass();
}

void MeasurementCycle::stopMonitoring() {
    m_watchdog->setEnabled(false);
    m_c.state.MonitoringOn = false;
    // A bus job still running belongs to the stopped pass, even when monitoring starts again before it is back.
    ++m_pass;
}

bool MeasurementCycle::stale(std::uint64_t pass) const {
    return pass != m_pass || !m_c.state.MonitoringOn;
}

bool MeasurementCycle::isWaiting() const {
    return m_watchdog->isEnabled();
}

void MeasurementCycle::StartPass() {
    // A conversion left from a stopped pass must not run into this one.
    m_ready->setEnabled(false);
    m_fastReady->setEnabled(false);
    m_readAgain->setEnabled(false);
    ++m_pass;
    m_c.state.CurrentDevice = 0;
    m_c.state.PassChanged = false;
    if (m_c.options.FastMode)
        StartFastConversion(true);
    else
        ReadNextDevice();
}

TmexDriver::RomBuffer MeasurementCycle::romOf(int index) {
    DeviceRecord& d = m_c.devices[static_cast<std::size_t>(index)];
    d.Rom[8] = 0;
    TmexDriver::RomBuffer rom{};
    std::copy(d.Rom.begin(), d.Rom.begin() + 8, rom.begin());
    return rom;
}

void MeasurementCycle::logBusErrorOnce() {
    if (m_c.state.BusErrorLogged)
        return;
    m_c.services.UpdateLog(busErrorLine());
    m_c.state.BusErrorLogged = true;
}

DeliveryOutcome MeasurementCycle::deliver(float value) {
    const int device = m_c.state.CurrentDevice;
    const bool enabled =
        device >= 1 && device <= Tables::lastIndex(m_c.devices) && m_c.devices[std::size_t(device)].Enabled;
    const DeliveryOutcome outcome = DeliverReading(m_c, value);
    if (enabled)
        emit readingDelivered(device, value);
    return outcome;
}

bool MeasurementCycle::hasSelectableRom(const DeviceRecord& device) {
    if (device.Rom[0] == 0)
        return false;
    return std::all_of(device.Rom.begin(), device.Rom.begin() + 8, [](std::int16_t b) { return b >= 0 && b <= 255; });
}

float MeasurementCycle::unselectable() {
    m_c.view.setLamp(LampColour::Red);
    return ReadingCode::NoDevice;
}

void MeasurementCycle::ReadNextDevice() {
    if (!m_c.state.MonitoringOn)
        return;
    const int last = Tables::lastIndex(m_c.devices);
    for (;;) {
        ++m_c.state.CurrentDevice;
        while (m_c.state.CurrentDevice <= last && !m_c.devices[std::size_t(m_c.state.CurrentDevice)].Enabled) {
            m_c.view.setCellText(m_c.devices[std::size_t(m_c.state.CurrentDevice)].GridRow, TableColumn::Value,
                                 disabledText());
            ++m_c.state.CurrentDevice;
        }
        if (m_c.state.CurrentDevice > last) {
            FinishPass();
            return;
        }
        if (hasSelectableRom(m_c.devices[std::size_t(m_c.state.CurrentDevice)]))
            break;
        // Nothing went out on the bus, so this is no bus error for the event list.
        deliver(unselectable());
    }
    const TmexDriver::RomBuffer rom = romOf(m_c.state.CurrentDevice);
    m_convertingRom = rom;
    m_c.view.setLamp(LampColour::Green);
    const std::uint64_t pass = m_pass;
    m_bus.run<ConversionStart>(
        this, [rom](BusAccess& bus) { return startConversion(bus, rom); },
        [this, pass](ConversionStart& r) {
            if (stale(pass))
                return;
            if (!r.selected) {
                selectionFailed();
                return;
            }
            m_c.state.BusErrorLogged = false;
            if (!r.reselected) {
                selectionFailed();
                return;
            }
            m_ready->setInterval(timerInterval(m_c.options.ConvertTime));
            m_ready->setEnabled(true);
        });
}

void MeasurementCycle::selectionFailed() {
    logBusErrorOnce();
    deliver(ReadingCode::NoDevice);
    m_c.view.setLamp(LampColour::Red);
    ReadNextDevice();
}

float MeasurementCycle::valueOf(const ConversionRead& read, float notReleased) {
    if (!read.released) {
        m_c.view.setLamp(LampColour::Red);
        return notReleased;
    }
    if (!read.selected) {
        m_c.view.setLamp(LampColour::Red);
        return ReadingCode::NoDevice;
    }
    m_c.view.setLamp(LampColour::Blank);
    // Nine zero bytes pass the CRC, but they come from a line held low, not from a thermometer at 0 °C.
    if (read.scratchpad.crc() != 0 || isDeadScratchpad(read.scratchpad.bytes, read.scratchpad.crcByte)) {
        m_c.view.setLamp(LampColour::Red);
        return ReadingCode::ReadError;
    }
    const DeviceRecord& d = m_c.devices[std::size_t(m_c.state.CurrentDevice)];
    return DecodeScratchpad(read.scratchpad.bytes, d, m_c.options.HighRes);
}

void MeasurementCycle::onReadyTimer() {
    m_ready->setEnabled(false);
    if (!m_c.state.MonitoringOn)
        return;
    const std::uint64_t pass = m_pass;
    m_bus.run<ConversionRead>(
        this, [rom = m_convertingRom](BusAccess& bus) { return readConversion(bus, rom); },
        [this, pass](ConversionRead& r) {
            if (stale(pass))
                return;
            const float value = valueOf(r, ReadingCode::Busy);
            if (deliver(value) == DeliveryOutcome::ReadAgain) {
                // The power-on value: read the same device again a second later, the window free meanwhile.
                m_readAgain->setInterval(ReadAgainDelayMs);
                m_readAgain->setEnabled(true);
                return;
            }
            ReadNextDevice();
        });
}

void MeasurementCycle::onReadAgainTimer() {
    m_readAgain->setEnabled(false);
    ReadNextDevice();
}

void MeasurementCycle::StartFastConversion(bool start) {
    if (!m_c.state.MonitoringOn)
        return;
    if (!start) {
        FinishPass();
        return;
    }
    m_c.view.setLamp(LampColour::Green);
    const std::uint64_t pass = m_pass;
    m_bus.run<bool>(
        this, [](BusAccess& bus) { return startCommonConversion(bus); },
        [this, pass](bool& present) {
            if (stale(pass))
                return;
            if (present) {
                m_c.state.BusErrorLogged = false;
                m_fastReady->setInterval(timerInterval(m_c.options.ConvertTime));
                m_fastReady->setEnabled(true);
                return;
            }
            logBusErrorOnce();
            m_c.view.setLamp(LampColour::Red);
            for (int i = 1; i <= Tables::lastIndex(m_c.devices); ++i) {
                m_c.state.CurrentDevice = i;
                deliver(ReadingCode::NoDevice);
            }
            FinishPass();
        });
}

void MeasurementCycle::onFastReadyTimer() {
    m_fastReady->setEnabled(false);
    if (!m_c.state.MonitoringOn)
        return;
    // The ROMs of the enabled devices, in table order; the bus reads them all in one job.
    struct Target {
        int index;
        TmexDriver::RomBuffer rom;
        bool selectable;
    };
    std::vector<Target> targets;
    for (int i = 1; i <= Tables::lastIndex(m_c.devices); ++i) {
        const DeviceRecord& d = m_c.devices[std::size_t(i)];
        if (d.Enabled)
            targets.push_back({i, romOf(i), hasSelectableRom(d)});
    }
    const std::uint64_t pass = m_pass;
    m_bus.run<std::vector<ConversionRead>>(
        this,
        [targets](BusAccess& bus) {
            // A device the driver cannot select makes no traffic, so the others are read as if it were not there.
            std::vector<TmexDriver::RomBuffer> roms;
            for (const Target& t : targets) {
                if (t.selectable)
                    roms.push_back(t.rom);
            }
            std::vector<ConversionRead> selectable = readAllAfterCommonConversion(bus, roms);
            std::vector<ConversionRead> reads;
            reads.reserve(targets.size());
            std::size_t next = 0;
            for (const Target& t : targets)
                reads.push_back(t.selectable ? selectable[next++] : ConversionRead{});
            endStrongPullup(bus);
            return reads;
        },
        [this, pass, targets](std::vector<ConversionRead>& reads) {
            if (stale(pass))
                return;
            std::size_t next = 0;
            for (int i = 1; i <= Tables::lastIndex(m_c.devices); ++i) {
                m_c.state.CurrentDevice = i;
                DeviceRecord& d = m_c.devices[std::size_t(i)];
                if (next < targets.size() && targets[next].index == i) {
                    deliver(targets[next].selectable ? valueOf(reads[next], ReadingCode::ReadError) : unselectable());
                    ++next;
                } else if (!d.Enabled) {
                    m_c.view.setCellText(d.GridRow, TableColumn::Value, disabledText());
                }
            }
            StartFastConversion(false);
        });
}

void MeasurementCycle::FinishPass() {
    m_c.services.setStamp(m_c.clock.now());
    UpdateDeviceHumidity(m_c);
    UpdateObjectValues(m_c);
    if (m_c.options.ShowGraphT && (!m_graphChangesOnly || m_c.state.PassChanged))
        m_c.view.updateGraphT();
    if (m_c.options.SaveLog && (m_c.options.LogSaveMethod != 1 || m_c.state.PassChanged))
        m_c.services.WriteDataLog(QString());
    StartWaiting();
    emit passFinished();
}

void MeasurementCycle::StartWaiting() {
    m_watchdog->setEnabled(false);
    const float interval = m_c.options.UpdateInterval;
    if (interval > 1) {
        m_waitStart = m_c.clock.tickCountMs();
        m_watchdog->setInterval(WatchdogTickMs);
    } else {
        m_watchdog->setInterval(timerInterval(double(interval) * 1000.0));
    }
    m_watchdog->setEnabled(true);
}

void MeasurementCycle::onWatchdog() {
    const float interval = m_c.options.UpdateInterval;
    const std::uint32_t waited = m_c.clock.tickCountMs() - m_waitStart;
    if (interval > 1 && double(interval) * 1000.0 > double(waited))
        return;
    m_watchdog->setEnabled(false);
    StartPass();
}
