#pragma once

#include "RomCode.h"
#include "Status.h"

#include <QByteArray>
#include <QString>

#include <bitset>
#include <cstdint>
#include <vector>

namespace onewire {

struct BitResult {
    Status status = Status::Done;
    bool bit = false;
};

struct ByteResult {
    Status status = Status::Done;
    std::uint8_t value = 0;
};

// One step of the ROM search: the bit and its complement read from the line, and the direction written.
struct TripletResult {
    Status status = Status::Done;
    bool idBit = false;
    bool complementBit = false;
    bool direction = false;
};

// A whole pass of the ROM search. directions[n] is the way to take at bit n when devices disagree there;
// rom is the path taken and discrepancies[n] is set where devices disagreed (both bits read as 0).
struct SearchPassResult {
    Status status = Status::Done;
    RomCode rom;
    std::bitset<64> discrepancies;
};

enum class Select {
    None,  // no reset: the bytes continue what is going on
    Skip,  // reset, Skip ROM
    Match, // reset, Match ROM with the transaction's ROM
};

// Reset, selection and a block of bytes, which an adapter may send in one go. Every byte of data is
// touched (0xFF reads a byte). strongPullupAfter starts the strong pull-up right after the last byte.
struct Transaction {
    Select select = Select::Match;
    RomCode rom;
    QByteArray data;
    bool strongPullupAfter = false;
};

// The ROM command and ROM bytes that follow a transaction's reset (empty for Select::None).
QByteArray selectionBytes(const Transaction& t);

struct TransactionResult {
    Status status = Status::Done;
    QByteArray received; // the bytes read back for data, when status is Done
};

// A 1-Wire bus master, in the manner of the Linux w1 masters: an adapter implements open/setup/close, reset
// and touchBit, and whatever else its hardware does natively; the fallbacks here build the rest from the
// required primitives. A master is used by one thread at a time and never blocks without a bound.
//
// A strong pull-up, once started, lasts until endStrongPullup() or the next operation on the line, which
// ends it first.
//
// An adapter whose device has gone away (unplugged) answers IoError. The session then closes it and later
// calls open() and setup() again until the device is back, so both must work after close().
class BusMaster {
public:
    virtual ~BusMaster();

    virtual QString description() const = 0;

    // Takes the port. PortNotAvailable when it is missing or in use.
    virtual Status open() = 0;
    // Brings the adapter into a known state and checks that it answers. Done, or the failure.
    virtual Status setup() = 0;
    virtual void close() = 0;

    // Reset pulse: Done when a presence pulse was seen, NoPresence, ShortCircuit or an adapter failure.
    virtual Status reset() = 0;
    // One time slot: writes bit (a 1 is also a read slot) and returns the line sampled in the slot.
    virtual BitResult touchBit(bool bit) = 0;

    virtual ByteResult touchByte(std::uint8_t byte);
    // Touches every byte in place.
    virtual Status touchBlock(QByteArray& bytes);
    virtual TripletResult searchTriplet(bool direction);
    // Reset, the search command, then 64 triplets.
    virtual SearchPassResult searchPass(const std::bitset<64>& directions, std::uint8_t command);
    virtual TransactionResult transaction(const Transaction& transaction);
    // Several transactions one after the other, one result each, in order. A transaction whose reset finds nobody
    // does not stop the others. Only the last may ask for the strong pull-up. An adapter that can send them all in
    // one exchange overrides this; here they go one by one, and an adapter failure ends the rest with its status.
    virtual std::vector<TransactionResult> transactions(const std::vector<Transaction>& list);

    // Whether the adapter can drive a strong pull-up. Without it touchByteStrongPullup is a plain touchByte
    // and startStrongPullup answers NotSupported.
    virtual bool hasStrongPullup() const;
    virtual ByteResult touchByteStrongPullup(std::uint8_t byte);
    virtual Status startStrongPullup();
    virtual Status endStrongPullup();
};

} // namespace onewire
