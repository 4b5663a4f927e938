#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The OWFS network protocol's framing: every message starts with six 32-bit big-endian fields. In a request they
// are version, payload length, message type, control flags, wanted size and offset; in a reply the third is the
// return value (a count or a negative errno).
namespace OwMessage {

constexpr int HeaderSize = 24;
// Requests carry a path (and for a write its data); anything longer is no request of a sane client.
constexpr std::int32_t MaxRequestPayload = 4096;
// The flag asking the server to keep the connection for the next request.
constexpr std::uint32_t PersistentFlag = 0x04;

enum Type : std::int32_t {
    Error = 0,
    Nop = 1,
    Read = 2,
    Write = 3,
    Dir = 4,
    Size = 5,
    Presence = 6,
    DirAll = 7,
    Get = 8,
    DirAllSlash = 9,
    GetSlash = 10,
};

struct Header {
    std::int32_t version = 0;
    std::int32_t payload = 0;
    std::int32_t typeOrRet = 0;
    std::uint32_t flags = 0;
    std::int32_t size = 0;
    std::int32_t offset = 0;
};

Header decode(const char* bytes);
QByteArray encode(const Header& header);
// A reply: the header with payload length and size taken from data.
QByteArray reply(std::int32_t ret, std::uint32_t flags, const QByteArray& data, std::int32_t size = -1);
// Why a request must end the connection, or nothing when it can be served.
bool acceptable(const Header& request);

} // namespace OwMessage
