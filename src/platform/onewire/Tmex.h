#pragma once

#include "BusMaster.h"
#include "Status.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// The program's 1-Wire driver interface, with the names and result codes of the TMEX driver library it
// stands in for. Each call returns an explicit result: a Status (Status::Done where the driver answered 1),
// or a small struct with the Status beside the value.
//
// Threads: a session belongs to the thread that started it (the engine's bus thread); calls with its handle
// from any other thread fail with Status::WrongThread and do nothing. Different sessions may be used from
// different threads. Get_Version and TMGetTypeVersion may be called from anywhere.

using TMHandle = std::int32_t;

namespace TMCode {
constexpr std::int32_t PortNotAvailable = 0;  // TMExtendedStartSession: the port is missing or in use
constexpr std::int32_t DriverNotFound = -201; // TMExtendedStartSession: no driver for the adapter type
} // namespace TMCode

struct TMStartResult {
    onewire::Status status = onewire::Status::NotAvailable;
    TMHandle handle = 0; // > 0 when status is Done
    bool ok() const { return status == onewire::Status::Done; }
    // The driver's number: the handle, 0 for a port that is not available, -201 for a missing driver.
    std::int32_t code() const;
};

// TMSetup's results, numbered as the driver numbers them.
enum class TMSetupResult : std::int16_t {
    Failed = 0,       // the port failed
    Ready = 1,        // the adapter answers (whether or not devices are on the line)
    ShortCircuit = 2, // ready, but the line is shorted
    NoNetwork = 3,    // no adapter answers on the port
    NotSupported = 4,
};

struct TMByteResult {
    onewire::Status status = onewire::Status::Done;
    std::uint8_t value = 0; // the byte read back in the same eight time slots
    bool ok() const { return status == onewire::Status::Done; }
};

struct TMLevelResult {
    onewire::Status status = onewire::Status::Done;
    std::int16_t level = 0; // 0 normal, 1 strong pull-up
};

struct TMBlockResult {
    onewire::Status status = onewire::Status::Done;
    QByteArray received; // one byte read back for every byte sent
    bool ok() const { return status == onewire::Status::Done; }
};

struct TMVersionResult {
    onewire::Status status = onewire::Status::NotAvailable;
    QString text;
    bool ok() const { return status == onewire::Status::Done; }
};

// Our addition to the driver's options: a serial device path that overrides the port number.
struct TMSessionOptions {
    QString portDevice;
};

// Opens the adapter of portType (1 DS9097E, 5 DS9097U, 6 DS9490, 100 the simulated line) on port. The port
// is taken at once; a second session on the same port gets PortNotAvailable until the first ends.
TMStartResult TMExtendedStartSession(std::int16_t port, std::int16_t portType, const TMSessionOptions& options = {});
// Detects the adapter and resets the line.
TMSetupResult TMSetup(TMHandle session);
// Closes the adapter; the handle stays until TMEndSession, every other call then gives Status::NotOpen.
onewire::Status TMClose(TMHandle session);
onewire::Status TMEndSession(TMHandle session);

// With element 0 = 0, elements 0..7 receive the ROM found by the last successful TMNext (Status::NoPresence
// and zeros when none was found yet); otherwise elements 0..7 (one byte each) become the ROM TMAccess
// selects. Needs at least eight elements; a ninth is ignored.
onewire::Status TMRom(TMHandle session, std::int32_t state, std::span<std::int16_t> rom);
// Reset, presence and Match ROM with the ROM given to TMRom. Done means a presence pulse was seen.
onewire::Status TMAccess(TMHandle session, std::int32_t state);
// Done: a presence pulse was seen.
onewire::Status TMTouchReset(TMHandle session);
// Eight time slots: sending 0xFF reads a byte.
TMByteResult TMTouchByte(TMHandle session, std::int16_t byte);
// operation 1 sets the level: (1, 1, 2) primes the strong pull-up to start right after the next byte,
// (1, 1, 0) starts it now, (1, 0, 0) returns to normal at once; NotSupported where the adapter has no
// strong pull-up. operation 0 reads the level.
TMLevelResult TMOneWireLevel(TMHandle session, std::int16_t operation, std::int16_t level, std::int16_t primed);
// The next TMNext starts at that family.
onewire::Status TMFamilySearchSetup(TMHandle session, std::int32_t state, std::int16_t family);
// Done: another device was found (TMRom reads it). SearchEnded when the search is through (the next TMNext
// starts over), NoPresence on an empty line, or the failure.
onewire::Status TMNext(TMHandle session, std::int32_t state);

// Our block call: reset and Match ROM (the ROM given to TMRom) or Skip ROM, or no selection at all, then
// every byte of send is touched (0xFF reads); with strongPullupAfter the strong pull-up starts right after
// the last byte and lasts until TMOneWireLevel(1, 0, 0) or the next call that uses the line (an adapter
// without strong pull-up, the DS9097E, sends the bytes without it and the level stays normal). The adapter
// gets it all at once: on the DS9097U one write and one read, on the DS9097E two (the reset, then the
// slots). A primed pull-up does not carry over into it.
TMBlockResult TMBlock(TMHandle session, onewire::Select select, const QByteArray& send, bool strongPullupAfter = false);

// Our block call for several devices: each request is a TMBlock with its own selection and ROM (the ROM of a
// Match request; TMRom's ROM is not used and afterwards is the last Match request's). The adapter gets them all
// as one exchange where it can (the DS9097U); a reset that finds nobody fails that request alone. One result per
// request, in order. Only the last request may ask for the strong pull-up.
struct TMBlockRequest {
    onewire::Select select = onewire::Select::Match;
    onewire::RomCode rom;
    QByteArray send;
    bool strongPullupAfter = false;
};
std::vector<TMBlockResult> TMBlocks(TMHandle session, const std::vector<TMBlockRequest>& requests);

// Our addition: what happened to the session's adapter since the last call, oldest first. Lost: its device
// went away (unplugged); calls then fail with IoError, and the first call a second or more after the last
// attempt opens and sets up the adapter again by itself. Back: that worked. Empty for a bad handle.
enum class TMAdapterEvent { Lost, Back };
std::vector<TMAdapterEvent> TMTakeAdapterEvents(TMHandle session);

// The version text of this driver layer.
QString Get_Version();
// The version text of the adapter driver of a port type; NotAvailable for types without a driver.
TMVersionResult TMGetTypeVersion(std::int16_t portType);
