#include "Ds2480bMaster.h"

#include "Ds2480bCommands.h"
#include "OneWireLog.h"

namespace onewire {

using namespace ds2480b;

namespace {
constexpr int BaudRate9600 = 9600;
constexpr int BaudRate4800 = 4800;
constexpr int BaudRate115200 = 115200;
constexpr std::uint8_t Rbr115200 = 3; // the chip's value code for 115.2 kbps
// Every reset, bit and search runs at flexible speed, so that the slew rate, write-1 low time and sample
// offset set at detection apply.
constexpr std::uint8_t Speed = SpeedFlexible;
constexpr std::uint8_t Reset = resetCommand(Speed);
constexpr std::uint8_t SearchOn = searchCommand(true, Speed);
constexpr std::uint8_t SearchOff = searchCommand(false, Speed);

Status resetStatus(std::uint8_t response) {
    if ((response & ResetResponseMarkMask) != ResetResponseMarkMask)
        return Status::ProtocolError;
    switch (response & ResetResultMask) {
    case ResetShort:
        return Status::ShortCircuit;
    case ResetNoPresence:
        return Status::NoPresence;
    default:
        return Status::Done;
    }
}
} // namespace

// A string of commands and data for one write, with the number of answer bytes it will bring. It follows
// the chip's mode so that mode switches and the 0xE3 escape go in only where needed.
struct Ds2480bMaster::Packet {
    QByteArray tx;
    qsizetype rx = 0;
    Mode mode;
    qsizetype pulsePrefix = 0; // answer bytes of a pull-up termination at the start

    explicit Packet(Mode start)
        : mode(start) {}
    void command(std::uint8_t byte, int answers = 1) {
        if (mode == Mode::Data) {
            tx.append(static_cast<char>(CommandMode));
            mode = Mode::Command;
        }
        tx.append(static_cast<char>(byte));
        rx += answers;
    }
    void data(const QByteArray& bytes) {
        if (bytes.isEmpty())
            return;
        if (mode == Mode::Command) {
            tx.append(static_cast<char>(DataMode));
            mode = Mode::Data;
        }
        for (char c : bytes) {
            tx.append(c);
            if (static_cast<std::uint8_t>(c) == CommandMode)
                tx.append(c);
        }
        rx += bytes.size();
    }
    // A byte as eight single-bit commands, the last one starting the strong pull-up.
    void poweredByte(std::uint8_t byte) {
        for (int i = 0; i < 8; ++i)
            command(singleBit(((byte >> i) & 1) != 0, Speed, i == 7));
    }
};

Ds2480bMaster::Ds2480bMaster(std::unique_ptr<SerialPort> port)
    : Ds2480bMaster(std::move(port), Timing()) {}

Ds2480bMaster::Ds2480bMaster(std::unique_ptr<SerialPort> port, Timing timing)
    : m_port(std::move(port))
    , m_timing(timing) {}

Ds2480bMaster::~Ds2480bMaster() {
    close();
}

QString Ds2480bMaster::description() const {
    return QStringLiteral("DS9097U (DS2480B) on %1").arg(m_port->name());
}

Status Ds2480bMaster::open() {
    const Status st = m_port->open(BaudRate9600);
    m_open = st == Status::Done;
    m_ready = false;
    m_stayAt9600 = false;
    return st;
}

Status Ds2480bMaster::setup() {
    if (!m_open)
        return Status::NotOpen;
    return detect();
}

void Ds2480bMaster::close() {
    if (m_open && m_pulseActive)
        endStrongPullup();
    m_port->close();
    m_open = false;
    m_ready = false;
}

Status Ds2480bMaster::fail(Status status) {
    m_ready = false;
    m_pulseActive = false;
    return status;
}

Status Ds2480bMaster::ensureReady() {
    if (!m_open)
        return Status::NotOpen;
    return m_ready ? Status::Done : detect();
}

Status Ds2480bMaster::masterResetCycle() {
    // A break makes the chip run its master reset cycle. A port that cannot send one gets the same from a NUL
    // at 4800 baud, whose low line lasts past the stop bit where the chip expects it at 9600.
    const Status brk = m_port->sendBreak(m_timing.breakMs);
    if (brk == Status::NotSupported) {
        if (m_port->setBaudRate(BaudRate4800) != Status::Done ||
            m_port->write(QByteArray(1, '\0'), m_timing.baseTimeoutMs) != Status::Done)
            return Status::IoError;
    } else if (brk != Status::Done) {
        return Status::IoError;
    }
    return m_port->setBaudRate(BaudRate9600) == Status::Done ? Status::Done : Status::IoError;
}

Status Ds2480bMaster::detect() {
    const Status st = detectAt9600();
    if (st != Status::Done || m_stayAt9600)
        return st;
    if (raiseBaudRate() == Status::Done)
        return Status::Done;
    // The port or the adapter did not follow: the adapter works at 9600 all the same, so nobody needs to hear of
    // it. Until the port is opened again, detection does not try the faster rate again.
    qCDebug(lcOneWireDs2480b) << "115200 baud refused on" << m_port->name() << ", staying at 9600";
    m_stayAt9600 = true;
    return detectAt9600();
}

Status Ds2480bMaster::raiseBaudRate() {
    // The chip takes the new rate as soon as it has the command, and answers it at that rate: the host switches its
    // port at once and does not rely on that answer. The read-back of the parameter at the new rate confirms.
    if (m_port->write(QByteArray(1, static_cast<char>(configWrite(BaudRate, Rbr115200))), m_timing.baseTimeoutMs) !=
        Status::Done)
        return fail(Status::IoError);
    if (m_port->setBaudRate(BaudRate115200) != Status::Done)
        return fail(Status::NotSupported);
    // Waiting for that answer (or its time) keeps a late one from being taken for the read-back's.
    QByteArray answer;
    m_port->read(1, m_timing.baseTimeoutMs, &answer);
    m_port->discardInput();
    Packet p(Mode::Command);
    p.command(configRead(BaudRate));
    QByteArray r;
    if (const Status st = exchange(p, &r); st != Status::Done)
        return st;
    if (static_cast<std::uint8_t>(r[0]) != ((configRead(BaudRate) & 0xF0) | (Rbr115200 << 1))) {
        qCDebug(lcOneWireDs2480b) << "baud-rate read-back" << r.toHex(' ');
        return fail(Status::ProtocolError);
    }
    m_baudRate = BaudRate115200;
    return Status::Done;
}

Status Ds2480bMaster::detectAt9600() {
    Status st = Status::Timeout;
    m_baudRate = BaudRate9600;
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_ready = false;
        m_pulseActive = false;
        if (m_port->setBaudRate(BaudRate9600) != Status::Done || masterResetCycle() != Status::Done)
            return fail(Status::IoError);
        // After the reset cycle the chip wants its timing byte at 9600 baud; it answers nothing and leaves the
        // chip in command mode at standard speed. A chip that missed the break takes it as a reset and answers;
        // that answer is dropped. The chip is given as long as the break lasted to come out of its reset first.
        QByteArray settling;
        m_port->read(64, m_timing.breakMs, &settling);
        m_port->discardInput();
        if (m_port->write(QByteArray(1, static_cast<char>(TimingByte)), m_timing.baseTimeoutMs) != Status::Done)
            return fail(Status::IoError);
        QByteArray dropped;
        m_port->read(64, m_timing.settleMs, &dropped);
        m_mode = Mode::Command;

        // The flexible-speed timings for long lines, the baud-rate read-back, one bit at flexible speed so that
        // they apply from now on, and an infinite strong pull-up that the termination command ends.
        Packet p(Mode::Command);
        const std::uint8_t commands[] = {configWrite(PulldownSlewRate, SlewRate137),
                                         configWrite(Write1LowTime, Write1Low10us),
                                         configWrite(SampleOffset, SampleOffset8us),
                                         configRead(BaudRate),
                                         singleBit(true, Speed),
                                         configWrite(StrongPullupDuration, SpudInfinite)};
        for (std::uint8_t c : commands)
            p.command(c);
        QByteArray r;
        st = exchange(p, &r);
        if (st == Status::Done) {
            const auto u = [&](int i) { return static_cast<std::uint8_t>(r[i]); };
            const auto echo = [&](int i) { return u(i) == (commands[i] & 0xFE); };
            // The read-back keeps the upper four bits as sent and gives the value code in bits 3..1: 0 = 9600.
            const bool baudOk = u(3) == (configRead(BaudRate) & 0xF0);
            const bool bitOk = (u(4) & 0xFC) == (commands[4] & 0xFC);
            if (echo(0) && echo(1) && echo(2) && baudOk && bitOk && echo(5)) {
                m_ready = true;
                qCDebug(lcOneWireDs2480b) << "DS2480B detected on" << m_port->name();
                return Status::Done;
            }
            qCDebug(lcOneWireDs2480b) << "detection answer not a DS2480B's:" << r.toHex(' ');
            st = Status::ProtocolError;
        }
    }
    qCDebug(lcOneWireDs2480b) << "no DS2480B answers on" << m_port->name() << ":" << statusText(st);
    return fail(st);
}

Ds2480bMaster::Packet Ds2480bMaster::beginPacket() const {
    Packet p(m_mode);
    if (m_pulseActive) {
        p.command(PulseTermination); // answered by the pulse's response byte
        p.pulsePrefix = 1;
    }
    return p;
}

Status Ds2480bMaster::exchange(const Packet& packet, QByteArray* response) {
    response->clear();
    m_port->discardInput();
    const int total = static_cast<int>(packet.tx.size() + packet.rx);
    Status st = m_port->write(packet.tx, m_timing.baseTimeoutMs + m_timing.perByteTimeoutMs * total);
    if (st != Status::Done) {
        qCDebug(lcOneWireDs2480b) << "write failed:" << statusText(st);
        return fail(st == Status::Timeout ? Status::Timeout : Status::IoError);
    }
    if (packet.rx > 0) {
        st = m_port->read(packet.rx, m_timing.baseTimeoutMs + m_timing.perByteTimeoutMs * total, response);
        qCDebug(lcOneWireDs2480b) << packet.tx.toHex(' ') << "->" << response->toHex(' ');
        if (st != Status::Done) {
            qCDebug(lcOneWireDs2480b) << "expected" << packet.rx << "bytes, got" << response->size();
            return fail(st == Status::Timeout ? Status::Timeout : Status::IoError);
        }
    } else {
        qCDebug(lcOneWireDs2480b) << packet.tx.toHex(' ');
    }
    m_mode = packet.mode;
    m_pulseActive = false;
    return Status::Done;
}

Status Ds2480bMaster::reset() {
    if (const Status st = ensureReady(); st != Status::Done)
        return st;
    Packet p = beginPacket();
    p.command(Reset);
    QByteArray r;
    if (const Status st = exchange(p, &r); st != Status::Done)
        return st;
    const Status st = resetStatus(static_cast<std::uint8_t>(r[p.pulsePrefix]));
    return st == Status::ProtocolError ? fail(st) : st;
}

BitResult Ds2480bMaster::touchBit(bool bit) {
    if (const Status st = ensureReady(); st != Status::Done)
        return {st, false};
    Packet p = beginPacket();
    const std::uint8_t command = singleBit(bit, Speed);
    p.command(command);
    QByteArray r;
    if (const Status st = exchange(p, &r); st != Status::Done)
        return {st, false};
    const auto answer = static_cast<std::uint8_t>(r[p.pulsePrefix]);
    if ((answer & 0xFC) != (command & 0xFC))
        return {fail(Status::ProtocolError), false};
    return {Status::Done, (answer & 0x03) == 0x03};
}

ByteResult Ds2480bMaster::touchByte(std::uint8_t byte) {
    QByteArray bytes(1, static_cast<char>(byte));
    const Status st = touchBlock(bytes);
    return {st, st == Status::Done ? static_cast<std::uint8_t>(bytes[0]) : std::uint8_t(0)};
}

Status Ds2480bMaster::touchBlock(QByteArray& bytes) {
    if (bytes.isEmpty())
        return Status::Done;
    if (const Status st = ensureReady(); st != Status::Done)
        return st;
    Packet p = beginPacket();
    p.data(bytes);
    QByteArray r;
    if (const Status st = exchange(p, &r); st != Status::Done)
        return st;
    bytes = r.mid(p.pulsePrefix);
    return Status::Done;
}

SearchPassResult Ds2480bMaster::searchPass(const std::bitset<64>& directions, std::uint8_t command) {
    SearchPassResult pass;
    if (pass.status = ensureReady(); pass.status != Status::Done)
        return pass;
    QByteArray steps(16, '\0');
    for (int i = 0; i < 64; ++i) {
        if (directions[i])
            steps[i / 4] = static_cast<char>(steps[i / 4] | (1 << (2 * (i % 4) + 1)));
    }
    Packet p = beginPacket();
    p.command(Reset);
    p.data(QByteArray(1, static_cast<char>(command)));
    p.command(SearchOn, 0);
    p.data(steps);
    p.command(SearchOff, 0);
    QByteArray r;
    if (pass.status = exchange(p, &r); pass.status != Status::Done)
        return pass;
    const qsizetype at = p.pulsePrefix;
    pass.status = resetStatus(static_cast<std::uint8_t>(r[at]));
    if (pass.status == Status::ProtocolError) {
        fail(pass.status);
        return pass;
    }
    if (pass.status != Status::Done)
        return pass;
    if (static_cast<std::uint8_t>(r[at + 1]) != command) {
        pass.status = fail(Status::ProtocolError);
        return pass;
    }
    for (int i = 0; i < 64; ++i) {
        const int pair = (static_cast<std::uint8_t>(r[at + 2 + i / 4]) >> (2 * (i % 4))) & 0x03;
        pass.rom.setBit(i, (pair & 0x02) != 0);
        pass.discrepancies.set(i, (pair & 0x01) != 0);
    }
    // Once nobody answers, the chip reports a 1 for every later path bit and discrepancy flag. Two devices
    // cannot differ in the last bit alone, so both set there means the pass did not end on a device: nobody
    // took part, or the device left on the way.
    if (pass.rom.bit(63) && pass.discrepancies[63])
        pass.status = Status::NoPresence;
    return pass;
}

void Ds2480bMaster::appendTransaction(Packet& p, const Transaction& t) {
    if (t.select != Select::None) {
        p.command(Reset);
        p.data(selectionBytes(t));
    }
    p.data(t.strongPullupAfter ? t.data.left(t.data.size() - 1) : t.data);
    if (t.strongPullupAfter)
        p.poweredByte(static_cast<std::uint8_t>(t.data.back()));
}

// Reads one transaction's answer from r at *at and moves *at past it. A reset that found nobody is that
// transaction's result alone: the chip runs the whole string whatever the reset found. ProtocolError means the
// answer cannot be followed any further.
TransactionResult Ds2480bMaster::parseTransaction(const QByteArray& r, qsizetype* at, const Transaction& t) {
    TransactionResult result;
    const QByteArray select = selectionBytes(t);
    const qsizetype head = t.strongPullupAfter ? t.data.size() - 1 : t.data.size();
    const qsizetype length = (t.select != Select::None ? 1 + select.size() : 0) + head + (t.strongPullupAfter ? 8 : 0);
    if (r.size() < *at + length)
        return {Status::ProtocolError, {}};
    qsizetype i = *at;
    *at += length;
    if (t.select != Select::None) {
        result.status = resetStatus(static_cast<std::uint8_t>(r[i]));
        ++i;
        if (result.status == Status::ProtocolError)
            return result;
        if (result.status == Status::Done && r.mid(i, select.size()) != select) {
            qCDebug(lcOneWireDs2480b) << "selection echo differs:" << r.mid(i, select.size()).toHex(' ');
            return {Status::ProtocolError, {}};
        }
        i += select.size();
    }
    result.received = r.mid(i, head);
    i += head;
    if (t.strongPullupAfter) {
        std::uint8_t value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const auto answer = static_cast<std::uint8_t>(r[i + bit]);
            if ((answer & 0xE0) != 0x80)
                return {Status::ProtocolError, {}};
            if ((answer & 0x03) == 0x03)
                value |= static_cast<std::uint8_t>(1u << bit);
        }
        result.received.append(static_cast<char>(value));
    }
    if (result.status != Status::Done)
        result.received.clear();
    return result;
}

TransactionResult Ds2480bMaster::transaction(const Transaction& t) {
    return transactions({t}).front();
}

std::vector<TransactionResult> Ds2480bMaster::transactions(const std::vector<Transaction>& list) {
    const auto all = [&list](Status st) { return std::vector<TransactionResult>(list.size(), {st, {}}); };
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].strongPullupAfter && (list[i].data.isEmpty() || i + 1 != list.size()))
            return all(Status::InvalidArgument);
    }
    if (list.empty())
        return {};
    if (const Status st = ensureReady(); st != Status::Done)
        return all(st);
    // Every transaction goes into one string of commands and data: one write, one read, one turnaround.
    Packet p = beginPacket();
    for (const Transaction& t : list)
        appendTransaction(p, t);
    if (p.tx.isEmpty())
        return all(Status::Done);

    QByteArray r;
    if (const Status st = exchange(p, &r); st != Status::Done)
        return all(st);
    // The last bit's pull-up is on even when nobody answered, and only the termination command ends it.
    if (list.back().strongPullupAfter)
        m_pulseActive = true;
    std::vector<TransactionResult> results;
    results.reserve(list.size());
    qsizetype at = p.pulsePrefix;
    for (const Transaction& t : list) {
        TransactionResult result = parseTransaction(r, &at, t);
        if (result.status == Status::ProtocolError)
            return all(fail(Status::ProtocolError));
        results.push_back(std::move(result));
    }
    return results;
}

ByteResult Ds2480bMaster::touchByteStrongPullup(std::uint8_t byte) {
    Transaction t;
    t.select = Select::None;
    t.data = QByteArray(1, static_cast<char>(byte));
    t.strongPullupAfter = true;
    const TransactionResult r = transaction(t);
    return {r.status, r.status == Status::Done ? static_cast<std::uint8_t>(r.received[0]) : std::uint8_t(0)};
}

Status Ds2480bMaster::startStrongPullup() {
    if (const Status st = ensureReady(); st != Status::Done)
        return st;
    Packet p = beginPacket();
    p.command(StrongPullupPulse, 0); // with an infinite duration it answers when terminated
    QByteArray r;
    if (const Status st = exchange(p, &r); st != Status::Done)
        return st;
    m_pulseActive = true;
    return Status::Done;
}

Status Ds2480bMaster::endStrongPullup() {
    if (!m_pulseActive)
        return Status::Done;
    Packet p = beginPacket();
    QByteArray r;
    return exchange(p, &r);
}

} // namespace onewire
