#pragma once

#include <QString>

#include <cstdint>

namespace onewire {

// The outcome of every operation of the 1-Wire layer. A value read from the line always travels beside a
// Status, never in its place.
enum class Status : std::int16_t {
    Done,             // finished as asked: presence seen, bytes exchanged, device found
    NoPresence,       // the reset saw no presence pulse, or no device answered the search
    ShortCircuit,     // the line is held low
    SearchEnded,      // the search has no further device
    CrcError,         // a ROM code read from the line failed its CRC
    Timeout,          // the adapter did not answer in time
    IoError,          // the port failed to read, write or configure
    ProtocolError,    // the adapter answered something its protocol does not allow
    PortNotAvailable, // the port could not be opened: missing, or in use
    NotAvailable,     // no driver for this adapter type
    NotSupported,     // the adapter cannot do this operation
    BadHandle,        // no session with this handle
    NotOpen,          // the session's adapter has been closed
    WrongThread,      // the session belongs to another thread
    InvalidArgument,  // an argument is out of range
};

QString statusText(Status status);

// True for failures that say nothing about the line but about the adapter or the port.
bool isAdapterFailure(Status status);

} // namespace onewire
