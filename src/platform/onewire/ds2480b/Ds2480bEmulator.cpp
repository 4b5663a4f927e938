#include "Ds2480bEmulator.h"

#include "OneWireLog.h"
#include "sim/SimulatedLine.h"

#include <algorithm>
#include <mutex>

namespace onewire {

using namespace ds2480b;

namespace {
constexpr std::int64_t SpudUs[8] = {16400, 65500, 131000, 262000, 524000, 1048000, 0, PowerWindow::Forever};
constexpr int BaudRates[4] = {9600, 19200, 57600, 115200};
constexpr std::uint8_t StrongPullupPulseResponse = 0xEC; // a 5 V pulse command's upper six bits

std::mutex& journalMutex() {
    static std::mutex m;
    return m;
}
QStringList& journal() {
    static QStringList j;
    return j;
}
} // namespace

QStringList Ds2480bEmulator::takeFaultJournal() {
    std::lock_guard lock(journalMutex());
    return std::exchange(journal(), {});
}

void Ds2480bEmulator::fault(const QString& what) {
    qCWarning(lcOneWireSim) << "DS2480B protocol fault:" << what;
    m_faults.append(what);
    std::lock_guard lock(journalMutex());
    journal().append(what);
}

Ds2480bEmulator::Ds2480bEmulator(std::shared_ptr<SimulatedLine> line)
    : m_line(std::move(line)) {
    powerOnReset();
}

void Ds2480bEmulator::powerOnReset() {
    if (m_pulseActive)
        m_line->endStrongPullup();
    m_mode = Mode::AwaitTiming;
    m_escapePending = false;
    m_searchAccelerator = false;
    m_pullupArmed = false;
    m_pulseActive = false;
    m_flexibleTimingsSet = false;
    // Defaults after power-up: 15 V/µs, 512 µs, 524 ms, 8 µs, 3 µs, 1.8 mA, 9600 baud.
    m_parameters = {0, 0, 4, 4, 0, 0, 0, 0};
}

void Ds2480bEmulator::breakReceived() {
    qCDebug(lcOneWireSim) << "DS2480B: break, master reset cycle";
    powerOnReset();
}

int Ds2480bEmulator::baudRate() const {
    return BaudRates[m_parameters[BaudRate] & 0x03];
}

std::int64_t Ds2480bEmulator::strongPullupDurationUs() const {
    return SpudUs[m_parameters[StrongPullupDuration] & 0x07];
}

std::int64_t Ds2480bEmulator::characterUs() const {
    const int chipRate = m_mode == Mode::AwaitTiming ? 9600 : baudRate();
    const int modelRate = m_modelBaudRate > 0 ? m_modelBaudRate : chipRate;
    return (10 * 1000000 + modelRate - 1) / modelRate;
}

QByteArray Ds2480bEmulator::receive(const QByteArray& bytes, int rate) {
    if (rate <= 0)
        return receiveAtUnknownRate(bytes, false);
    return receiveAtRate(bytes, rate, RateChangeAnswer::Lost);
}

QByteArray Ds2480bEmulator::receiveFromPseudoTerminal(const QByteArray& bytes, HostPortView port) {
    if (port.baudRate > 0 && !port.settingsChanged)
        return receiveAtRate(bytes, port.baudRate, RateChangeAnswer::Delivered);
    // A host changes its settings only for the master reset cycle, or right after the command that changes the chip's
    // rate; so a NUL in data mode after a change is the reset cycle's.
    return receiveAtUnknownRate(bytes, port.settingsChanged);
}

QByteArray Ds2480bEmulator::receiveAtRate(const QByteArray& bytes, int rate, RateChangeAnswer rateChangeAnswer) {
    QByteArray out;
    m_lastCostUs = 0;
    // A NUL at 4800 baud holds the line low past the stop bit the chip expects at 9600: it sees a break.
    if (rate == 4800 && bytes.contains('\0')) {
        breakReceived();
        return out;
    }
    const int expected = m_mode == Mode::AwaitTiming ? 9600 : baudRate();
    const std::int64_t character = characterUs();
    if (rate != expected) {
        fault(
            QStringLiteral("%1 bytes at %2 baud while the chip expects %3").arg(bytes.size()).arg(rate).arg(expected));
        return out;
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int rateBefore = m_mode == Mode::AwaitTiming ? 9600 : baudRate();
        const qsizetype answered = out.size();
        takeByte(static_cast<std::uint8_t>(bytes[i]), out);
        m_lastCostUs += std::max(character, m_wireUs);
        if (m_mode != Mode::AwaitTiming && baudRate() != rateBefore) {
            // The chip answers a change of its rate at the new rate. A port wired to it in memory delivers the answer
            // while the host's port still runs at the old one, which cannot receive it. Whatever the host sent after
            // the change in the same write went out at the old rate.
            if (rateChangeAnswer == RateChangeAnswer::Lost)
                out.truncate(answered);
            if (i + 1 < bytes.size()) {
                fault(QStringLiteral("%1 bytes at %2 baud after the chip changed to %3")
                          .arg(bytes.size() - i - 1)
                          .arg(rate)
                          .arg(baudRate()));
                break;
            }
        }
    }
    if (!out.isEmpty())
        m_lastCostUs += character;
    qCDebug(lcOneWireSim) << "DS2480B:" << bytes.toHex(' ') << "at" << rate << "->" << out.toHex(' ');
    return out;
}

QByteArray Ds2480bEmulator::receiveAtUnknownRate(const QByteArray& bytes, bool nulBreaksDataMode) {
    // Every byte as sent at the chip's rate, but a NUL where it can only be the 4800-baud break of a host whose port
    // sends none, or of a pseudo-terminal, which drops a break.
    QByteArray out;
    m_lastCostUs = 0;
    std::int64_t character = characterUs();
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        const bool dataByte = m_mode == Mode::Data && !m_escapePending;
        if (b == 0 && (!dataByte || nulBreaksDataMode)) {
            breakReceived();
            m_lastCostUs += (10 * 1000000 + 4800 - 1) / 4800;
            character = characterUs();
            continue;
        }
        takeByte(b, out);
        m_lastCostUs += std::max(character, m_wireUs);
    }
    if (!out.isEmpty())
        m_lastCostUs += character;
    qCDebug(lcOneWireSim) << "DS2480B:" << bytes.toHex(' ') << "->" << out.toHex(' ');
    return out;
}

void Ds2480bEmulator::takeByte(std::uint8_t b, QByteArray& out) {
    m_wireUs = 0;
    switch (m_mode) {
    case Mode::AwaitTiming:
        // The first byte only calibrates the chip's timing; it makes no line activity and no answer.
        if (b != TimingByte)
            fault(QStringLiteral("timing byte 0x%1 instead of 0xc1").arg(b, 2, 16, QLatin1Char('0')));
        m_mode = Mode::Command;
        break;
    case Mode::Command:
        commandByte(b, out);
        break;
    case Mode::Data:
        if (m_escapePending) {
            m_escapePending = false;
            if (b == CommandMode) {
                dataByte(b, out);
            } else {
                m_mode = Mode::Command;
                commandByte(b, out);
            }
        } else if (b == CommandMode) {
            m_escapePending = true;
        } else {
            dataByte(b, out);
        }
        break;
    }
}

void Ds2480bEmulator::terminatePulse(QByteArray& out) {
    if (!m_pulseActive)
        return;
    m_line->endStrongPullup();
    m_pulseActive = false;
    out.append(static_cast<char>(m_pulseResponse));
}

void Ds2480bEmulator::startTimedOrInfinitePullup(std::uint8_t pulseResponse, QByteArray& out) {
    // The line's pull-up has just started; a predefined duration ends it by itself and answers at once.
    const std::int64_t duration = strongPullupDurationUs();
    if (duration == PowerWindow::Forever) {
        m_pulseActive = true;
        m_pulseResponse = pulseResponse;
        return;
    }
    m_line->startStrongPullup(duration);
    out.append(static_cast<char>(pulseResponse));
}

void Ds2480bEmulator::commandByte(std::uint8_t b, QByteArray& out) {
    if (b == PulseTermination) {
        terminatePulse(out);
        return;
    }
    // A pulse of infinite duration waits for the termination command and nothing else; what the chip does
    // with another byte meanwhile is not defined. Taken here as the end of the pulse.
    if (m_pulseActive)
        fault(QStringLiteral("0x%1 while the infinite pulse waits for its termination command")
                  .arg(b, 2, 16, QLatin1Char('0')));
    terminatePulse(out);

    if ((b & 0x01) == 0) {
        // Not a command at all: most likely a data byte sent without switching to data mode.
        fault(QStringLiteral("0x%1 in command mode is no command").arg(b, 2, 16, QLatin1Char('0')));
        return;
    }
    if ((b & 0x80) == 0) {
        configurationByte(b, out);
        return;
    }

    const std::uint8_t function = b & FunctionMask;
    const std::uint8_t speed = b & SpeedMask;
    if (function == FunctionPulse && speed == 0) {
        // 0xE1 switches to data mode. 0xE3 only leaves data mode: in command mode the chip takes it as a pulse
        // command of its own, not as the no-op a host may hope for.
        if (b == DataMode)
            m_mode = Mode::Data;
        else if (b == CommandMode)
            fault(QStringLiteral("0xe3 sent in command mode"));
        return;
    }
    if (function != FunctionPulse)
        checkSpeed(b);
    switch (function) {
    case FunctionSingleBit: {
        const bool bit = (b & BitOne) != 0;
        const bool pullup = (b & StrongPullupFlag) != 0;
        const bool line = speed == SpeedOverdrive ? bit : m_line->touchBit(bit, pullup);
        m_wireUs += SlotUs;
        out.append(static_cast<char>((b & 0xFC) | (line ? 0x03 : 0x00)));
        if (pullup && speed != SpeedOverdrive)
            startTimedOrInfinitePullup(StrongPullupPulseResponse, out);
        return;
    }
    case FunctionSearch:
        m_searchAccelerator = (b & BitOne) != 0;
        return;
    case FunctionReset: {
        // The thermometers have no overdrive speed, so they ignore an overdrive reset.
        const Status st = speed == SpeedOverdrive ? Status::NoPresence : m_line->reset();
        m_wireUs += ResetUs;
        std::uint8_t result = ResetNoPresence;
        if (st == Status::Done)
            result = ResetPresence;
        else if (st == Status::ShortCircuit)
            result = ResetShort;
        out.append(static_cast<char>(ResetResponseMarkMask | ChipIdDs2480b | result));
        return;
    }
    case FunctionPulse: {
        m_pullupArmed = (b & StrongPullupFlag) != 0;
        const auto response = static_cast<std::uint8_t>(b & 0xFC);
        if ((b & BitOne) != 0) {
            // A 12 V programming pulse: the line has no EPROM device, so nothing happens on it.
            m_line->endStrongPullup();
            out.append(static_cast<char>(response));
            return;
        }
        m_line->startStrongPullup();
        startTimedOrInfinitePullup(response, out);
        return;
    }
    default:
        return;
    }
}

void Ds2480bEmulator::configurationByte(std::uint8_t b, QByteArray& out) {
    const auto parameter = static_cast<std::uint8_t>((b >> 4) & 0x07);
    const auto value = static_cast<std::uint8_t>((b >> 1) & 0x07);
    if (parameter == ReadParameter) {
        if (value == ReadParameter)
            fault(QStringLiteral("read of parameter code 0"));
        // The upper four bits as sent (all zero), the value code in bits 3..1.
        out.append(static_cast<char>(value == 0 ? 0 : (m_parameters[value] << 1)));
        return;
    }
    if (parameter == StrongPullupDuration && value == SpudForbidden)
        fault(QStringLiteral("strong pull-up duration code 6"));
    if (parameter == BaudRate && value >= RbrInvertedFrom)
        fault(QStringLiteral("baud rate code %1 inverts the serial polarity").arg(value));
    if (parameter == PulldownSlewRate || parameter == Write1LowTime || parameter == SampleOffset)
        m_flexibleTimingsSet = true;
    m_parameters[parameter] = value;
    out.append(static_cast<char>(b & 0xFE));
}

void Ds2480bEmulator::checkSpeed(std::uint8_t b) {
    // The slew rate, write-1 low time and sample offset shape only flexible-speed slots.
    if (m_flexibleTimingsSet && (b & SpeedMask) == SpeedStandard)
        fault(QStringLiteral("0x%1 at standard speed after the flexible timings were set")
                  .arg(b, 2, 16, QLatin1Char('0')));
    // Sampling later than 22 µs into a read slot may miss a slave's 0, which it may have released by then.
    const int write1LowUs = 8 + m_parameters[Write1LowTime];
    const int sampleOffsetUs = 3 + m_parameters[SampleOffset];
    if ((b & SpeedMask) == SpeedFlexible && write1LowUs + sampleOffsetUs > 22)
        fault(QStringLiteral("0x%1 at flexible speed samples %2 µs into the slot, later than 22 µs")
                  .arg(b, 2, 16, QLatin1Char('0'))
                  .arg(write1LowUs + sampleOffsetUs));
}

void Ds2480bEmulator::dataByte(std::uint8_t b, QByteArray& out) {
    std::uint8_t answer = 0;
    if (m_searchAccelerator) {
        // Four search steps: bit 2k+1 of the byte is the way to take at a discrepancy; the answer carries
        // the discrepancy flag in bit 2k and the way taken in bit 2k+1.
        for (int k = 0; k < 4; ++k) {
            const bool wanted = ((b >> (2 * k + 1)) & 1) != 0;
            const bool id = m_line->touchBit(true);
            const bool complement = m_line->touchBit(true);
            bool direction = id;
            bool discrepancy = false;
            if (id == complement) {
                discrepancy = true;
                direction = id ? true : wanted;
            }
            m_line->touchBit(direction);
            answer |= static_cast<std::uint8_t>((discrepancy ? 1 : 0) << (2 * k));
            answer |= static_cast<std::uint8_t>((direction ? 1 : 0) << (2 * k + 1));
        }
        m_wireUs += 12 * SlotUs;
    } else {
        for (int i = 0; i < 8; ++i) {
            const bool last = i == 7;
            if (m_line->touchBit(((b >> i) & 1) != 0, last && m_pullupArmed))
                answer |= static_cast<std::uint8_t>(1u << i);
        }
        m_wireUs += 8 * SlotUs;
        if (m_pullupArmed && strongPullupDurationUs() != PowerWindow::Forever)
            m_line->startStrongPullup(strongPullupDurationUs());
    }
    out.append(static_cast<char>(answer));
}

} // namespace onewire
