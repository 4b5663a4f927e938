#include "Ds2490Emulator.h"

#include "Ds2490Log.h"
#include "Ds2490Protocol.h"
#include "sim/SimulatedDevice.h"
#include "sim/SimulatedLine.h"

#include <algorithm>
#include <utility>

namespace onewire {

using namespace ds2490;

namespace {
constexpr std::int64_t Forever = PowerWindow::Forever;
constexpr std::uint8_t SearchRom = 0xF0;
constexpr std::uint8_t AlarmSearch = 0xEC;
} // namespace

Ds2490Emulator::Ds2490Emulator(SimulatedLine& line)
    : m_line(line) {
    powerOn();
}

QString Ds2490Emulator::name() const {
    return QStringLiteral("emulated DS2490");
}

void Ds2490Emulator::powerOn() {
    m_ep2.clear();
    m_ep3.clear();
    m_results.clear();
    m_enableFlags = 0;
    m_speed = SpeedRegular;
    m_pullupDuration = 0x20; // 512 ms
    m_progDuration = 0x40;   // 512 µs
    m_slewRate = 0;
    m_write1Low = 4;
    m_sampleOffset = 4;
    m_halted = false;
    if (m_pulse)
        m_line.endStrongPullup();
    m_pulse = false;
}

void Ds2490Emulator::setPlugged(bool plugged) {
    if (!plugged)
        m_open = false;
    m_plugged = plugged;
    powerOn();
}

UsbResult Ds2490Emulator::open(int index) {
    if (!m_plugged || index != 1)
        return UsbResult::NotFound;
    if (m_accessDenied)
        return UsbResult::AccessDenied;
    if (m_open)
        return UsbResult::Busy;
    m_open = true;
    return UsbResult::Ok;
}

void Ds2490Emulator::close() {
    m_open = false;
}

UsbResult Ds2490Emulator::fault(const QString& what) {
    m_faults.append(what);
    qCWarning(lcOneWireDs2490) << "DS2490 protocol fault:" << what;
    return UsbResult::Stall;
}

bool Ds2490Emulator::reaches(UsbResult* result, const char* kind) {
    ++m_transfers;
    if (!m_plugged) {
        *result = UsbResult::NoDevice;
        return false;
    }
    if (!m_open) {
        *result = fault(QStringLiteral("%1 transfer on a device that is not open").arg(QLatin1String(kind)));
        return false;
    }
    if (m_injected != UsbResult::Ok && m_injectAfter-- == 0) {
        *result = std::exchange(m_injected, UsbResult::Ok);
        return false;
    }
    return true;
}

bool Ds2490Emulator::strongPullupEnabled() const {
    return (m_enableFlags & EnableStrongPullup) != 0;
}

bool Ds2490Emulator::pulseActive() {
    if (m_pulse && m_pulseEndUs != Forever && m_line.clock()->nowUs() >= m_pulseEndUs)
        m_pulse = false;
    return m_pulse;
}

void Ds2490Emulator::result(std::uint8_t code, bool report) {
    if (report && m_results.size() < 16)
        m_results.append(static_cast<char>(code));
}

UsbResult Ds2490Emulator::control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                  std::uint16_t index) {
    if (UsbResult r; !reaches(&r, "control"))
        return r;
    if (requestType != VendorRequestType)
        return fault(QStringLiteral("request type 0x%1 instead of a vendor request").arg(requestType, 2, 16));
    switch (request) {
    case ControlCmd:
        return controlCommand(value);
    case ModeCmd:
        return modeCommand(value, index);
    case CommCmd:
        return commCommand(value, index);
    default:
        return fault(QStringLiteral("unknown vendor request %1").arg(request));
    }
}

UsbResult Ds2490Emulator::controlCommand(std::uint16_t value) {
    switch (value) {
    case ResetDevice:
        powerOn();
        return UsbResult::Ok;
    case ResumeExecution:
        m_halted = false;
        return UsbResult::Ok;
    case HaltWhenIdle:
    case HaltWhenDone:
        endPulse(); // the way to end a strong pull-up of infinite duration
        m_halted = true;
        return UsbResult::Ok;
    case FlushCommands:
    case FlushReceiveBuffer:
    case FlushTransmitBuffer:
        if (!m_halted)
            return fault(QStringLiteral("flush command 0x%1 while not halted").arg(value, 4, 16, QLatin1Char('0')));
        if (value == FlushReceiveBuffer)
            m_ep3.clear();
        if (value == FlushTransmitBuffer)
            m_ep2.clear();
        return UsbResult::Ok;
    case StartExecution:
        return fault(QStringLiteral("start execution: no command waits for it"));
    default:
        return fault(QStringLiteral("unknown control command 0x%1").arg(value, 4, 16, QLatin1Char('0')));
    }
}

UsbResult Ds2490Emulator::modeCommand(std::uint16_t value, std::uint16_t index) {
    const auto limit = [&](std::uint16_t max, std::uint8_t& reg) {
        if (index > max)
            return fault(QStringLiteral("mode command %1 with value 0x%2 out of range").arg(value).arg(index, 0, 16));
        reg = static_cast<std::uint8_t>(index);
        return UsbResult::Ok;
    };
    std::uint8_t unused = 0;
    switch (value) {
    case PulseEnable:
        return limit(EnableStrongPullup | EnableProgPulse, m_enableFlags);
    case SpeedChangeEnable:
        return limit(1, unused);
    case OneWireSpeed:
        return limit(SpeedOverdrive, m_speed);
    case StrongPullupDuration:
        return limit(0xFE, m_pullupDuration); // 0xFF is reserved: a pull-up of less than a microsecond
    case ProgPulseDuration:
        return limit(0xFE, m_progDuration);
    case PulldownSlewRate:
        return limit(7, m_slewRate);
    case Write1LowTime:
        return limit(7, m_write1Low);
    case DataSampleOffset:
        return limit(7, m_sampleOffset);
    default:
        return fault(QStringLiteral("unknown mode command %1").arg(value));
    }
}

bool Ds2490Emulator::resetLine(bool report) {
    switch (m_line.reset()) {
    case Status::Done:
        return true;
    case Status::ShortCircuit:
        result(ResultShort, report);
        return false;
    default:
        result(ResultNoPresence, report);
        return false;
    }
}

bool Ds2490Emulator::touchBit(bool bit, bool pullupAfter) {
    if (!pullupAfter)
        return m_line.touchBit(bit);
    const bool infinite = m_pullupDuration == PullupInfinite;
    const bool line = m_line.touchBit(bit, infinite);
    m_pullupStartSlot = m_line.slotCount();
    m_pullupStartUs = m_line.clock()->nowUs();
    if (!infinite)
        m_line.startStrongPullup(std::int64_t(m_pullupDuration) * PullupUnitMs * 1000);
    m_pulse = true;
    m_pulseEndUs = infinite ? Forever : m_pullupStartUs + std::int64_t(m_pullupDuration) * PullupUnitMs * 1000;
    return line;
}

std::uint8_t Ds2490Emulator::touchByte(std::uint8_t byte, bool pullupAfter) {
    std::uint8_t read = 0;
    for (int i = 0; i < 8; ++i) {
        if (touchBit(((byte >> i) & 1) != 0, pullupAfter && i == 7))
            read |= static_cast<std::uint8_t>(1u << i);
    }
    return read;
}

void Ds2490Emulator::startPulse() {
    const bool infinite = m_pullupDuration == PullupInfinite;
    const std::int64_t us = std::int64_t(m_pullupDuration) * PullupUnitMs * 1000;
    m_line.startStrongPullup(infinite ? Forever : us);
    m_pullupStartSlot = m_line.slotCount();
    m_pullupStartUs = m_line.clock()->nowUs();
    m_pulse = true;
    m_pulseEndUs = infinite ? Forever : m_pullupStartUs + us;
}

void Ds2490Emulator::endPulse() {
    if (pulseActive())
        m_line.endStrongPullup();
    m_pulse = false;
}

UsbResult Ds2490Emulator::commCommand(std::uint16_t value, std::uint16_t index) {
    const auto hex = [](std::uint16_t v) { return QStringLiteral("0x%1").arg(v, 4, 16, QLatin1Char('0')); };
    if ((value & FlagIm) == 0)
        return fault(
            QStringLiteral("communication command %1 without IM would wait for start execution").arg(hex(value)));
    if (m_halted)
        return fault(QStringLiteral("communication command %1 while halted").arg(hex(value)));
    if (pulseActive())
        return fault(QStringLiteral("communication command %1 while the strong pull-up runs").arg(hex(value)));
    const bool report = (value & FlagIcp) == 0;
    const bool notify = report && (value & FlagNtf) != 0;
    const bool spu = (value & FlagSpu) != 0;
    if (spu && !strongPullupEnabled())
        return fault(QStringLiteral("strong pull-up asked for by %1 but not enabled").arg(hex(value)));
    const std::uint16_t code = value & 0x00F6;
    switch (code) {
    case CommOneWireReset: {
        if (index > SpeedOverdrive)
            return fault(QStringLiteral("1-Wire reset with speed %1").arg(index));
        if (resetLine(report))
            result(0x00, notify);
        return UsbResult::Ok;
    }
    case CommBitIo: {
        const bool bit = touchBit((value & FlagBit3) != 0, spu);
        if (report)
            m_ep3.append(static_cast<char>(bit ? 1 : 0));
        result(0x00, notify);
        return UsbResult::Ok;
    }
    case CommByteIo: {
        if (index > 0xFF)
            return fault(QStringLiteral("byte I/O with 0x%1, more than a byte").arg(index, 0, 16));
        const std::uint8_t read = touchByte(static_cast<std::uint8_t>(index), spu);
        if (report)
            m_ep3.append(static_cast<char>(read));
        result(0x00, notify);
        return UsbResult::Ok;
    }
    case CommBlockIo: {
        if (index == 0 || index > m_ep2.size())
            return fault(QStringLiteral("block I/O of %1 bytes with %2 in EP2").arg(index).arg(m_ep2.size()));
        if (report && m_ep3.size() + index > FifoSize)
            return fault(QStringLiteral("block I/O of %1 bytes would overflow EP3").arg(index));
        if ((value & FlagRst) != 0)
            resetLine(report); // the block goes out whatever the reset found
        const QByteArray block = m_ep2.left(index);
        m_ep2.remove(0, index);
        for (qsizetype i = 0; i < block.size(); ++i) {
            const std::uint8_t read = touchByte(static_cast<std::uint8_t>(block[i]), spu && i + 1 == block.size());
            if (report)
                m_ep3.append(static_cast<char>(read));
        }
        result(0x00, notify);
        return UsbResult::Ok;
    }
    case CommPulse:
        if ((value & FlagBit3) != 0)
            return fault(QStringLiteral("programming pulse: no 12 V on this adapter"));
        if (!strongPullupEnabled())
            return fault(QStringLiteral("strong pull-up pulse while not enabled"));
        startPulse();
        result(0x00, notify);
        return UsbResult::Ok;
    case CommSearchAccess:
        return search(value, index);
    default:
        return fault(QStringLiteral("communication command %1 is not one this emulator takes").arg(hex(value)));
    }
}

// A search of one device, from the ROM in EP2: at each bit where devices disagree the path follows that ROM.
UsbResult Ds2490Emulator::search(std::uint16_t value, std::uint16_t index) {
    const std::uint8_t command = index & 0xFF;
    const int devices = index >> 8;
    if (command != SearchRom && command != AlarmSearch)
        return fault(QStringLiteral("search access with 1-Wire command 0x%1").arg(command, 2, 16));
    if (devices != 1)
        return fault(QStringLiteral("search access for %1 devices; this emulator takes one").arg(devices));
    if ((value & FlagBit3) == 0)
        return fault(QStringLiteral("search access without SM would select the device, not report it"));
    if ((value & FlagRst) == 0)
        return fault(QStringLiteral("search access without a reset first"));
    if (m_ep2.size() < 8)
        return fault(QStringLiteral("search access with %1 bytes in EP2 instead of 8").arg(m_ep2.size()));
    const bool report = (value & FlagIcp) == 0;
    const bool notify = report && (value & FlagNtf) != 0;
    const QByteArray path = m_ep2.left(8);
    m_ep2.remove(0, 8);
    if (!resetLine(report))
        return UsbResult::Ok;
    touchByte(command, false);
    QByteArray rom(8, '\0');
    QByteArray discrepancies(8, '\0');
    for (int i = 0; i < 64; ++i) {
        const bool id = m_line.touchBit(true);
        const bool complement = m_line.touchBit(true);
        if (id && complement) {
            result(ResultEndOfSearch, report);
            return UsbResult::Ok;
        }
        bool direction = id;
        if (!id && !complement) {
            direction = ((static_cast<std::uint8_t>(path[i / 8]) >> (i % 8)) & 1) != 0;
            discrepancies[i / 8] = static_cast<char>(discrepancies[i / 8] | (1 << (i % 8)));
        }
        m_line.touchBit(direction);
        if (direction)
            rom[i / 8] = static_cast<char>(rom[i / 8] | (1 << (i % 8)));
    }
    if (report) {
        m_ep3.append(rom);
        if ((value & FlagBit14) != 0)
            m_ep3.append(discrepancies);
    }
    result(0x00, notify);
    return UsbResult::Ok;
}

UsbResult Ds2490Emulator::bulkOut(std::uint8_t endpoint, const QByteArray& data) {
    if (UsbResult r; !reaches(&r, "bulk"))
        return r;
    if (endpoint != DataOutEndpoint)
        return fault(QStringLiteral("bulk out to endpoint 0x%1").arg(endpoint, 2, 16));
    if (m_ep2.size() + data.size() > FifoSize)
        return fault(QStringLiteral("%1 bytes more would overflow EP2 holding %2").arg(data.size()).arg(m_ep2.size()));
    m_ep2.append(data);
    return UsbResult::Ok;
}

UsbResult Ds2490Emulator::bulkIn(std::uint8_t endpoint, int length, QByteArray* data) {
    data->clear();
    if (UsbResult r; !reaches(&r, "bulk"))
        return r;
    if (endpoint != DataInEndpoint)
        return fault(QStringLiteral("bulk in from endpoint 0x%1").arg(endpoint, 2, 16));
    if (length > m_ep3.size()) {
        // A real chip would leave the host waiting for bytes that never come.
        fault(QStringLiteral("reading %1 bytes from EP3 holding %2").arg(length).arg(m_ep3.size()));
        return UsbResult::Timeout;
    }
    const int given = std::min(length, m_bulkInLimit);
    *data = m_ep3.left(given);
    m_ep3.remove(0, given);
    return UsbResult::Ok;
}

QByteArray Ds2490Emulator::statusPacket() {
    QByteArray p(RegisterCount, '\0');
    p[EnableFlagsAt] = static_cast<char>(m_enableFlags);
    p[SpeedAt] = static_cast<char>(m_speed);
    p[PullupDurationAt] = static_cast<char>(m_pullupDuration);
    p[ProgDurationAt] = static_cast<char>(m_progDuration);
    p[SlewRateAt] = static_cast<char>(m_slewRate);
    p[Write1LowAt] = static_cast<char>(m_write1Low);
    p[SampleOffsetAt] = static_cast<char>(m_sampleOffset);
    const bool pulse = pulseActive();
    std::uint8_t flags = 0;
    if (pulse)
        flags |= StatusPullupActive;
    if (m_halted)
        flags |= StatusHalted;
    if (!pulse && !m_halted)
        flags |= StatusIdle;
    p[StatusFlagsAt] = static_cast<char>(flags);
    p[DataOutBufferAt] = static_cast<char>(m_ep2.size());
    p[DataInBufferAt] = static_cast<char>(m_ep3.size());
    p.append(m_results);
    m_results.clear();
    return p;
}

UsbResult Ds2490Emulator::interruptIn(std::uint8_t endpoint, int length, QByteArray* data) {
    data->clear();
    if (UsbResult r; !reaches(&r, "interrupt"))
        return r;
    if (endpoint != StatusEndpoint)
        return fault(QStringLiteral("interrupt in from endpoint 0x%1").arg(endpoint, 2, 16));
    if (length < RegisterCount + 16)
        return fault(QStringLiteral("interrupt read of %1 bytes, shorter than a status packet can be").arg(length));
    *data = statusPacket();
    return UsbResult::Ok;
}

} // namespace onewire
