#include "Ds2490Master.h"

#include "Ds2490Log.h"
#include "Ds2490Notice.h"
#include "Ds2490Protocol.h"

#include <algorithm>

namespace onewire {

using namespace ds2490;

namespace {
constexpr int ChunkSize = 64;   // one full-speed bulk packet, well inside both FIFOs
constexpr int StatusPolls = 50; // EP1 reports every millisecond; the longest command takes a few
constexpr int StatusReadSize = RegisterCount + 16;
constexpr int ReceiveAttempts = 16; // short packets of at least 4 bytes for a 64-byte chunk

// Flexible speed, as on the DS9097U: slew rate 1.37 V/µs, write-1 low time 10 µs, data sample offset 8 µs.
constexpr std::uint16_t SlewRate137 = 3;
constexpr std::uint16_t Write1Low10us = 2;
constexpr std::uint16_t SampleOffset8us = 5;

Status lineStatus(const QByteArray& results) {
    for (char c : results) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code == ResultDeviceDetect)
            continue;
        if (code & ResultShort)
            return Status::ShortCircuit;
        if (code & ResultNoPresence)
            return Status::NoPresence;
    }
    return Status::Done;
}
} // namespace

Ds2490Master::Ds2490Master(std::unique_ptr<UsbTransport> usb, int port)
    : m_usb(std::move(usb))
    , m_port(port) {}

Ds2490Master::~Ds2490Master() {
    close();
}

QString Ds2490Master::description() const {
    return QStringLiteral("DS9490 (DS2490) number %1 on %2").arg(m_port).arg(m_usb->name());
}

Status Ds2490Master::open() {
    close();
    const UsbResult r = m_usb->open(m_port);
    switch (r) {
    case UsbResult::Ok:
        m_open = true;
        m_gone = false;
        m_configured = false;
        m_pulseActive = false;
        clearDs2490Notices();
        return Status::Done;
    case UsbResult::NotFound:
        reportDs2490Notice(Ds2490Notice::NotFound);
        break;
    case UsbResult::AccessDenied:
        reportDs2490Notice(Ds2490Notice::NoPermission);
        break;
    default:
        break;
    }
    qCDebug(lcOneWireDs2490) << "DS2490 number" << m_port << "not opened:" << usbResultText(r);
    return Status::PortNotAvailable;
}

Status Ds2490Master::setup() {
    if (!m_open)
        return Status::NotOpen;
    if (m_gone)
        return Status::IoError;
    m_configured = false;
    return ready();
}

void Ds2490Master::close() {
    if (!m_open)
        return;
    if (!m_gone && m_pulseActive)
        endStrongPullup();
    m_usb->close();
    m_open = false;
    m_configured = false;
    m_pulseActive = false;
}

Status Ds2490Master::usb(UsbResult result) {
    switch (result) {
    case UsbResult::Ok:
        return Status::Done;
    case UsbResult::Timeout:
        m_configured = false;
        return Status::Timeout;
    case UsbResult::Stall:
        m_configured = false;
        return Status::ProtocolError;
    case UsbResult::NoDevice:
    case UsbResult::NotFound:
        if (!m_gone)
            qCDebug(lcOneWireDs2490) << "DS2490 number" << m_port << "is gone";
        m_gone = true;
        m_pulseActive = false;
        return Status::IoError;
    default:
        m_configured = false;
        return Status::IoError;
    }
}

Status Ds2490Master::comm(std::uint16_t value, std::uint16_t index) {
    return usb(m_usb->control(VendorRequestType, CommCmd, value | FlagIm, index));
}

Status Ds2490Master::send(const QByteArray& bytes) {
    return usb(m_usb->bulkOut(DataOutEndpoint, bytes));
}

Status Ds2490Master::receive(int length, QByteArray* bytes) {
    bytes->clear();
    int ask = length;
    for (int attempt = 0; attempt < ReceiveAttempts; ++attempt) {
        QByteArray part;
        if (const Status st = usb(m_usb->bulkIn(DataInEndpoint, ask, &part)); st != Status::Done)
            return st;
        bytes->append(part);
        if (bytes->size() >= length)
            return Status::Done;
        // The chip handed over what it had so far in a short packet: wait until it is done, then take the rest
        // that EP3 holds, and no more.
        StatusPacket status;
        if (const Status st = settle(&status); st != Status::Done)
            return st;
        ask = std::min(length - static_cast<int>(bytes->size()), status.dataIn);
        if (ask == 0)
            break;
    }
    qCDebug(lcOneWireDs2490) << "expected" << length << "bytes from EP3, got" << bytes->size();
    m_configured = false;
    return Status::Timeout;
}

Status Ds2490Master::settle(StatusPacket* last) {
    for (int poll = 0; poll < StatusPolls; ++poll) {
        QByteArray packet;
        if (const Status st = usb(m_usb->interruptIn(StatusEndpoint, StatusReadSize, &packet)); st != Status::Done)
            return st;
        *last = StatusPacket::parse(packet);
        if (!last->valid) {
            m_configured = false;
            return Status::ProtocolError;
        }
        m_results.append(last->results);
        if (last->idle() || (last->pullupActive() && last->commandsQueued == 0))
            return Status::Done;
    }
    m_configured = false;
    return Status::Timeout;
}

// Back to the power-on state, then the pull-up and timing this adapter works with. Also the recovery after a
// failed transfer: the reset empties the FIFOs and the command buffer.
Status Ds2490Master::configure() {
    m_pulseActive = false;
    const auto control = [&](std::uint8_t request, std::uint16_t value, std::uint16_t index) {
        return usb(m_usb->control(VendorRequestType, request, value, index));
    };
    const std::pair<std::uint16_t, std::uint16_t> modes[] = {
        {PulseEnable, EnableStrongPullup}, {StrongPullupDuration, PullupInfinite}, {PulldownSlewRate, SlewRate137},
        {Write1LowTime, Write1Low10us},    {DataSampleOffset, SampleOffset8us},    {OneWireSpeed, SpeedFlexible},
    };
    if (const Status st = control(ControlCmd, ResetDevice, 0); st != Status::Done)
        return st;
    for (const auto& [mode, value] : modes) {
        if (const Status st = control(ModeCmd, mode, value); st != Status::Done)
            return st;
    }
    StatusPacket status;
    if (const Status st = settle(&status); st != Status::Done)
        return st;
    m_results.clear();
    m_configured = true;
    qCDebug(lcOneWireDs2490) << "DS2490 number" << m_port << "set up";
    return Status::Done;
}

Status Ds2490Master::ready() {
    m_results.clear(); // what EP1 reports from here on belongs to the operation that starts
    if (!m_open)
        return Status::NotOpen;
    if (m_gone)
        return Status::IoError;
    if (!m_configured)
        return configure();
    if (m_pulseActive)
        return endStrongPullup();
    return Status::Done;
}

Status Ds2490Master::reset() {
    if (const Status st = ready(); st != Status::Done)
        return st;
    if (const Status st = comm(CommOneWireReset | FlagNtf, SpeedFlexible); st != Status::Done)
        return st;
    StatusPacket status;
    if (const Status st = settle(&status); st != Status::Done)
        return st;
    return lineStatus(m_results);
}

BitResult Ds2490Master::touchBit(bool bit) {
    if (const Status st = ready(); st != Status::Done)
        return {st, false};
    if (const Status st = comm(CommBitIo | (bit ? FlagBit3 : 0), 0); st != Status::Done)
        return {st, false};
    QByteArray in;
    const Status st = receive(1, &in);
    return {st, st == Status::Done && (in[0] & 1) != 0};
}

ByteResult Ds2490Master::touchByte(std::uint8_t byte) {
    if (const Status st = ready(); st != Status::Done)
        return {st, 0};
    if (const Status st = comm(CommByteIo, byte); st != Status::Done)
        return {st, 0};
    QByteArray in;
    const Status st = receive(1, &in);
    return {st, st == Status::Done ? static_cast<std::uint8_t>(in[0]) : std::uint8_t(0)};
}

ByteResult Ds2490Master::touchByteStrongPullup(std::uint8_t byte) {
    if (const Status st = ready(); st != Status::Done)
        return {st, 0};
    if (const Status st = comm(CommByteIo | FlagSpu, byte); st != Status::Done)
        return {st, 0};
    m_pulseActive = true;
    QByteArray in;
    const Status st = receive(1, &in);
    return {st, st == Status::Done ? static_cast<std::uint8_t>(in[0]) : std::uint8_t(0)};
}

Status Ds2490Master::exchangeBlock(const QByteArray& out, bool resetFirst, bool pullupAfter, QByteArray* in) {
    in->clear();
    for (qsizetype at = 0; at < out.size(); at += ChunkSize) {
        const QByteArray chunk = out.mid(at, ChunkSize);
        const bool first = at == 0;
        const bool last = at + chunk.size() == out.size();
        std::uint16_t value = CommBlockIo;
        if (first && resetFirst)
            value |= FlagRst;
        if (last && pullupAfter)
            value |= FlagSpu;
        if (const Status st = send(chunk); st != Status::Done)
            return st;
        if (const Status st = comm(value, static_cast<std::uint16_t>(chunk.size())); st != Status::Done)
            return st;
        if (value & FlagSpu)
            m_pulseActive = true;
        QByteArray part;
        if (const Status st = receive(static_cast<int>(chunk.size()), &part); st != Status::Done)
            return st;
        in->append(part);
    }
    return Status::Done;
}

Status Ds2490Master::touchBlock(QByteArray& bytes) {
    if (bytes.isEmpty())
        return Status::Done;
    if (const Status st = ready(); st != Status::Done)
        return st;
    QByteArray in;
    if (const Status st = exchangeBlock(bytes, false, false, &in); st != Status::Done)
        return st;
    bytes = in;
    return Status::Done;
}

TransactionResult Ds2490Master::transaction(const Transaction& t) {
    if (t.strongPullupAfter && t.data.isEmpty())
        return {Status::InvalidArgument, {}};
    if (const Status st = ready(); st != Status::Done)
        return {st, {}};
    const QByteArray select = selectionBytes(t);
    const QByteArray out = select + t.data;
    if (out.isEmpty()) {
        // A bare reset.
        const Status st = t.select == Select::None ? Status::Done : reset();
        return {st, {}};
    }
    QByteArray in;
    if (const Status st = exchangeBlock(out, t.select != Select::None, t.strongPullupAfter, &in); st != Status::Done)
        return {st, {}};
    if (t.select != Select::None) {
        // Whether the reset saw a presence pulse only EP1 tells. A line where somebody answers reads back
        // other than what was sent; only when it does not (nobody there, or a selection echo spoiled by a
        // shorted line) is the status worth the extra transfer.
        const bool echoOk = in.left(select.size()) == select;
        if (!echoOk || in == out) {
            StatusPacket status;
            if (const Status st = settle(&status); st != Status::Done)
                return {st, {}};
            if (const Status line = lineStatus(m_results); line != Status::Done)
                return {line, {}};
            if (!echoOk) {
                qCDebug(lcOneWireDs2490) << "selection echo differs:" << in.left(select.size()).toHex(' ');
                return {Status::ProtocolError, {}};
            }
        }
    }
    return {Status::Done, in.mid(select.size())};
}

SearchPassResult Ds2490Master::searchPass(const std::bitset<64>& directions, std::uint8_t command) {
    SearchPassResult pass;
    if (pass.status = ready(); pass.status != Status::Done)
        return pass;
    QByteArray path(8, '\0');
    for (int i = 0; i < 64; ++i) {
        if (directions[i])
            path[i / 8] = static_cast<char>(path[i / 8] | (1 << (i % 8)));
    }
    if (pass.status = send(path); pass.status != Status::Done)
        return pass;
    // One device, search only (SM), with the discrepancy bits (RTS), after a reset, always with a result.
    const std::uint16_t value = CommSearchAccess | FlagBit3 | FlagBit14 | FlagRst | FlagNtf;
    if (pass.status = comm(value, static_cast<std::uint16_t>(0x0100 | command)); pass.status != Status::Done)
        return pass;
    StatusPacket status;
    if (pass.status = settle(&status); pass.status != Status::Done)
        return pass;
    QByteArray in;
    if (status.dataIn > 0) {
        if (pass.status = receive(status.dataIn, &in); pass.status != Status::Done)
            return pass;
    }
    if (pass.status = lineStatus(m_results); pass.status != Status::Done)
        return pass;
    if (in.size() < 16) {
        pass.status = Status::NoPresence; // nobody took part in the search
        return pass;
    }
    for (int i = 0; i < 64; ++i) {
        pass.rom.setBit(i, ((static_cast<std::uint8_t>(in[i / 8]) >> (i % 8)) & 1) != 0);
        pass.discrepancies.set(i, ((static_cast<std::uint8_t>(in[8 + i / 8]) >> (i % 8)) & 1) != 0);
    }
    return pass;
}

Status Ds2490Master::startStrongPullup() {
    if (const Status st = ready(); st != Status::Done)
        return st;
    if (const Status st = comm(CommPulse, 0); st != Status::Done)
        return st;
    m_pulseActive = true;
    return Status::Done;
}

Status Ds2490Master::endStrongPullup() {
    if (!m_open)
        return Status::NotOpen;
    if (m_gone)
        return Status::IoError;
    if (!m_pulseActive)
        return Status::Done;
    m_pulseActive = false;
    // An infinite pull-up ends with a halt; resuming lets the next command run.
    if (const Status st = usb(m_usb->control(VendorRequestType, ControlCmd, HaltWhenIdle, 0)); st != Status::Done)
        return st;
    return usb(m_usb->control(VendorRequestType, ControlCmd, ResumeExecution, 0));
}

} // namespace onewire
