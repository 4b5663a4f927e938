#include "BusMaster.h"

#include "OneWireLog.h"

namespace onewire {

namespace {
constexpr std::uint8_t MatchRom = 0x55;
constexpr std::uint8_t SkipRom = 0xCC;
} // namespace

BusMaster::~BusMaster() = default;

ByteResult BusMaster::touchByte(std::uint8_t byte) {
    ByteResult result;
    for (int i = 0; i < 8; ++i) {
        const BitResult bit = touchBit(((byte >> i) & 1) != 0);
        if (bit.status != Status::Done)
            return {bit.status, 0};
        if (bit.bit)
            result.value |= static_cast<std::uint8_t>(1u << i);
    }
    return result;
}

Status BusMaster::touchBlock(QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const ByteResult r = touchByte(static_cast<std::uint8_t>(bytes[i]));
        if (r.status != Status::Done)
            return r.status;
        bytes[i] = static_cast<char>(r.value);
    }
    return Status::Done;
}

TripletResult BusMaster::searchTriplet(bool direction) {
    TripletResult t;
    const BitResult id = touchBit(true);
    if (id.status != Status::Done)
        return {id.status, false, false, false};
    const BitResult complement = touchBit(true);
    if (complement.status != Status::Done)
        return {complement.status, false, false, false};
    t.idBit = id.bit;
    t.complementBit = complement.bit;
    if (t.idBit != t.complementBit)
        t.direction = t.idBit;
    else if (t.idBit)
        t.direction = true; // nobody answered: the pass is lost anyway
    else
        t.direction = direction;
    const BitResult written = touchBit(t.direction);
    if (written.status != Status::Done)
        return {written.status, t.idBit, t.complementBit, t.direction};
    return t;
}

SearchPassResult BusMaster::searchPass(const std::bitset<64>& directions, std::uint8_t command) {
    SearchPassResult pass;
    pass.status = reset();
    if (pass.status != Status::Done)
        return pass;
    const ByteResult echo = touchByte(command);
    if (echo.status != Status::Done) {
        pass.status = echo.status;
        return pass;
    }
    for (int i = 0; i < 64; ++i) {
        const TripletResult t = searchTriplet(directions[i]);
        if (t.status != Status::Done) {
            pass.status = t.status;
            return pass;
        }
        if (t.idBit && t.complementBit) {
            qCDebug(lcOneWire) << "search: no device answered bit" << i;
            pass.status = Status::NoPresence;
            return pass;
        }
        pass.rom.setBit(i, t.direction);
        if (!t.idBit && !t.complementBit)
            pass.discrepancies.set(i);
    }
    return pass;
}

QByteArray selectionBytes(const Transaction& t) {
    QByteArray select;
    if (t.select == Select::Match) {
        select.append(static_cast<char>(MatchRom));
        for (std::uint8_t b : t.rom.bytes())
            select.append(static_cast<char>(b));
    } else if (t.select == Select::Skip) {
        select.append(static_cast<char>(SkipRom));
    }
    return select;
}

TransactionResult BusMaster::transaction(const Transaction& transaction) {
    if (transaction.strongPullupAfter && transaction.data.isEmpty())
        return {Status::InvalidArgument, {}};
    if (transaction.select != Select::None) {
        const Status presence = reset();
        if (presence != Status::Done)
            return {presence, {}};
        const QByteArray select = selectionBytes(transaction);
        QByteArray echo = select;
        const Status st = touchBlock(echo);
        if (st != Status::Done)
            return {st, {}};
        if (echo != select) {
            qCDebug(lcOneWire) << "selection echo differs:" << select.toHex(' ') << "->" << echo.toHex(' ');
            return {Status::ProtocolError, {}};
        }
    }
    QByteArray data = transaction.data;
    if (!transaction.strongPullupAfter) {
        const Status st = touchBlock(data);
        return {st, st == Status::Done ? data : QByteArray()};
    }
    QByteArray head = data.left(data.size() - 1);
    const Status st = touchBlock(head);
    if (st != Status::Done)
        return {st, {}};
    const ByteResult last = touchByteStrongPullup(static_cast<std::uint8_t>(data.back()));
    if (last.status != Status::Done)
        return {last.status, {}};
    head.append(static_cast<char>(last.value));
    return {Status::Done, head};
}

std::vector<TransactionResult> BusMaster::transactions(const std::vector<Transaction>& list) {
    std::vector<TransactionResult> results;
    results.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].strongPullupAfter && i + 1 != list.size())
            return std::vector<TransactionResult>(list.size(), TransactionResult{Status::InvalidArgument, {}});
    }
    for (const Transaction& t : list) {
        if (!results.empty() && isAdapterFailure(results.back().status)) {
            results.push_back({results.back().status, {}});
            continue;
        }
        results.push_back(transaction(t));
    }
    return results;
}

bool BusMaster::hasStrongPullup() const {
    return false;
}

ByteResult BusMaster::touchByteStrongPullup(std::uint8_t byte) {
    return touchByte(byte);
}

Status BusMaster::startStrongPullup() {
    return Status::NotSupported;
}

Status BusMaster::endStrongPullup() {
    return Status::Done;
}

} // namespace onewire
