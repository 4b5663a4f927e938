#include "Ds2480bEmulator.h"

#include "OneWireLog.h"
#include "sim/SimulatedLine.h"

namespace onewire {

using namespace ds2480b;

namespace {
constexpr std::int64_t SpudUs[8] = {16400, 65500, 131000, 262000, 524000, 1048000, 0, PowerWindow::Forever};
constexpr int BaudRates[4] = {9600, 19200, 57600, 115200};
constexpr std::uint8_t StrongPullupPulseResponse = 0xEC; // a 5 V pulse command's upper six bits
} // namespace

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

QByteArray Ds2480bEmulator::receive(const QByteArray& bytes, int rate) {
    QByteArray out;
    const bool calibrating = m_mode == Mode::AwaitTiming;
    if (rate > 0 && !calibrating && rate != baudRate()) {
        // A NUL at 4800 baud holds the line low past the stop bit: the chip sees a break.
        if (rate == 4800 && bytes.contains('\0'))
            breakReceived();
        else
            qCDebug(lcOneWireSim) << "DS2480B: bytes at" << rate << "baud while set to" << baudRate() << "lost";
        return out;
    }
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        switch (m_mode) {
        case Mode::AwaitTiming:
            // The first byte only calibrates the chip's timing; it makes no line activity and no answer.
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
    qCDebug(lcOneWireSim) << "DS2480B:" << bytes.toHex(' ') << "->" << out.toHex(' ');
    return out;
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
    // Anything else ends a pulse the host forgot to terminate.
    terminatePulse(out);

    if ((b & 0x80) == 0) {
        if ((b & 0x01) == 0)
            return; // not a valid command: ignored
        const auto parameter = static_cast<std::uint8_t>((b >> 4) & 0x07);
        if (parameter == ReadParameter) {
            const auto which = static_cast<std::uint8_t>((b >> 1) & 0x07);
            out.append(static_cast<char>(which == 0 ? 0 : (m_parameters[which] << 1)));
        } else {
            m_parameters[parameter] = static_cast<std::uint8_t>((b >> 1) & 0x07);
            out.append(static_cast<char>(b & 0xFE));
        }
        return;
    }

    const std::uint8_t function = b & FunctionMask;
    const std::uint8_t speed = b & SpeedMask;
    if (function == FunctionPulse && speed == 0) {
        // Mode commands: 0xE1 to data mode; 0xE3 (already in command mode) and 0xF3 do nothing.
        if (b == DataMode)
            m_mode = Mode::Data;
        return;
    }
    switch (function) {
    case FunctionSingleBit: {
        const bool bit = (b & BitOne) != 0;
        const bool pullup = (b & StrongPullupFlag) != 0;
        const bool line = speed == SpeedOverdrive ? bit : m_line->touchBit(bit, pullup);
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
    } else {
        for (int i = 0; i < 8; ++i) {
            const bool last = i == 7;
            if (m_line->touchBit(((b >> i) & 1) != 0, last && m_pullupArmed))
                answer |= static_cast<std::uint8_t>(1u << i);
        }
        if (m_pullupArmed && strongPullupDurationUs() != PowerWindow::Forever)
            m_line->startStrongPullup(strongPullupDurationUs());
    }
    out.append(static_cast<char>(answer));
}

} // namespace onewire
