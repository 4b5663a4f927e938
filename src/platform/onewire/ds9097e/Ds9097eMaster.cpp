#include "Ds9097eMaster.h"

#include "OneWireLog.h"

namespace onewire {

namespace {
constexpr int ResetRate = 9600;
constexpr int SlotRate = 115200;
constexpr char ResetByte = '\xF0';
constexpr char SlotOne = '\xFF';
constexpr char SlotZero = '\x00';

QByteArray slotsOf(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() * 8);
    for (char c : bytes) {
        for (int i = 0; i < 8; ++i)
            out.append((static_cast<std::uint8_t>(c) >> i) & 1 ? SlotOne : SlotZero);
    }
    return out;
}

QByteArray bytesOf(const QByteArray& answers) {
    QByteArray out(answers.size() / 8, '\0');
    for (qsizetype i = 0; i < answers.size(); ++i) {
        if (answers[i] == SlotOne)
            out[i / 8] = static_cast<char>(out[i / 8] | (1 << (i % 8)));
    }
    return out;
}
} // namespace

Ds9097eMaster::Ds9097eMaster(std::unique_ptr<SerialPort> port)
    : Ds9097eMaster(std::move(port), Timing()) {}

Ds9097eMaster::Ds9097eMaster(std::unique_ptr<SerialPort> port, Timing timing)
    : m_port(std::move(port))
    , m_timing(timing) {}

Ds9097eMaster::~Ds9097eMaster() {
    close();
}

QString Ds9097eMaster::description() const {
    return QStringLiteral("DS9097E on %1").arg(m_port->name());
}

Status Ds9097eMaster::open() {
    const Status st = m_port->open(SlotRate);
    m_open = st == Status::Done;
    m_rate = SlotRate;
    return st;
}

Status Ds9097eMaster::setup() {
    // A passive adapter has nothing to detect but the echo of its own line.
    const Status st = reset();
    return st == Status::NoPresence || st == Status::ShortCircuit ? Status::Done : st;
}

void Ds9097eMaster::close() {
    m_port->close();
    m_open = false;
}

Status Ds9097eMaster::setRate(int baudRate) {
    if (m_rate == baudRate)
        return Status::Done;
    const Status st = m_port->setBaudRate(baudRate);
    m_rate = st == Status::Done ? baudRate : 0;
    return st;
}

Status Ds9097eMaster::reset() {
    if (!m_open)
        return Status::NotOpen;
    if (setRate(ResetRate) != Status::Done)
        return Status::IoError;
    m_port->discardInput();
    if (m_port->write(QByteArray(1, ResetByte), m_timing.baseTimeoutMs) != Status::Done)
        return Status::IoError;
    QByteArray answer;
    const Status st = m_port->read(1, m_timing.baseTimeoutMs, &answer);
    if (st != Status::Done)
        return st == Status::Timeout ? Status::Timeout : Status::IoError;
    const auto echo = static_cast<std::uint8_t>(answer[0]);
    qCDebug(lcOneWireDs9097e) << "DS9097E reset ->" << Qt::hex << echo;
    // The line was low through the start bit and bits 0..3; nothing can have raised it.
    if ((echo & 0x0F) != 0)
        return Status::ProtocolError;
    if (echo == 0xF0)
        return Status::NoPresence;
    if (echo == 0x00)
        return Status::ShortCircuit;
    return Status::Done;
}

Status Ds9097eMaster::exchangeSlots(const QByteArray& slotBytes, QByteArray* answers) {
    if (!m_open)
        return Status::NotOpen;
    if (setRate(SlotRate) != Status::Done)
        return Status::IoError;
    m_port->discardInput();
    const int timeout = m_timing.baseTimeoutMs + static_cast<int>(slotBytes.size() * m_timing.perSlotTimeoutUs / 1000);
    if (m_port->write(slotBytes, timeout) != Status::Done)
        return Status::IoError;
    QByteArray echo;
    const Status st = m_port->read(slotBytes.size(), timeout, &echo);
    qCDebug(lcOneWireDs9097e) << "DS9097E slots" << slotBytes.toHex() << "->" << echo.toHex();
    if (st != Status::Done)
        return st == Status::Timeout ? Status::Timeout : Status::IoError;
    answers->resize(echo.size());
    for (qsizetype i = 0; i < echo.size(); ++i) {
        const auto sent = static_cast<std::uint8_t>(slotBytes[i]);
        const auto got = static_cast<std::uint8_t>(echo[i]);
        // The line can only be pulled low: a bit that comes back higher than sent is not our line.
        if ((got & ~sent) != 0)
            return Status::ProtocolError;
        (*answers)[i] = got == 0xFF ? SlotOne : SlotZero;
    }
    return Status::Done;
}

BitResult Ds9097eMaster::touchBit(bool bit) {
    QByteArray answers;
    const Status st = exchangeSlots(QByteArray(1, bit ? SlotOne : SlotZero), &answers);
    return {st, st == Status::Done && answers[0] == SlotOne};
}

Status Ds9097eMaster::touchBlock(QByteArray& bytes) {
    if (bytes.isEmpty())
        return Status::Done;
    QByteArray answers;
    const Status st = exchangeSlots(slotsOf(bytes), &answers);
    if (st == Status::Done)
        bytes = bytesOf(answers);
    return st;
}

ByteResult Ds9097eMaster::touchByte(std::uint8_t byte) {
    QByteArray bytes(1, static_cast<char>(byte));
    const Status st = touchBlock(bytes);
    return {st, st == Status::Done ? static_cast<std::uint8_t>(bytes[0]) : std::uint8_t(0)};
}

TripletResult Ds9097eMaster::searchTriplet(bool direction) {
    // The two read slots go together; the written bit depends on them.
    TripletResult t;
    QByteArray answers;
    Status st = exchangeSlots(QByteArray(2, SlotOne), &answers);
    if (st != Status::Done)
        return {st, false, false, false};
    t.idBit = answers[0] == SlotOne;
    t.complementBit = answers[1] == SlotOne;
    t.direction = t.idBit != t.complementBit ? t.idBit : (t.idBit || direction);
    st = exchangeSlots(QByteArray(1, t.direction ? SlotOne : SlotZero), &answers);
    t.status = st;
    return t;
}

TransactionResult Ds9097eMaster::transaction(const Transaction& t) {
    if (t.strongPullupAfter && t.data.isEmpty())
        return {Status::InvalidArgument, {}};
    QByteArray bytes;
    if (t.select != Select::None) {
        const Status presence = reset();
        if (presence != Status::Done)
            return {presence, {}};
        bytes = selectionBytes(t);
    }
    const qsizetype selectSize = bytes.size();
    bytes += t.data;
    const QByteArray sent = bytes;
    if (const Status st = touchBlock(bytes); st != Status::Done)
        return {st, {}};
    if (bytes.left(selectSize) != sent.left(selectSize))
        return {Status::ProtocolError, {}};
    // No strong pull-up on a passive adapter: a pull-up asked for after the last byte does not happen.
    return {Status::Done, bytes.mid(selectSize)};
}

} // namespace onewire
