#include "OwMessage.h"

#include <QtEndian>

namespace OwMessage {

Header decode(const char* bytes) {
    const auto field = [bytes](int i) { return qFromBigEndian<std::int32_t>(bytes + 4 * i); };
    return Header{field(0), field(1), field(2), static_cast<std::uint32_t>(field(3)), field(4), field(5)};
}

QByteArray encode(const Header& h) {
    QByteArray out(HeaderSize, '\0');
    const std::int32_t fields[] = {h.version, h.payload, h.typeOrRet, static_cast<std::int32_t>(h.flags),
                                   h.size,    h.offset};
    for (int i = 0; i < 6; ++i)
        qToBigEndian<std::int32_t>(fields[i], out.data() + 4 * i);
    return out;
}

QByteArray reply(std::int32_t ret, std::uint32_t flags, const QByteArray& data, std::int32_t size) {
    Header h;
    h.payload = static_cast<std::int32_t>(data.size());
    h.typeOrRet = ret;
    h.flags = flags;
    h.size = size >= 0 ? size : static_cast<std::int32_t>(data.size());
    return encode(h) + data;
}

bool acceptable(const Header& r) {
    if (r.payload < 0 || r.payload > MaxRequestPayload)
        return false;
    if (r.typeOrRet < Nop || r.typeOrRet > GetSlash)
        return false;
    return r.size >= 0 && r.offset >= 0;
}

} // namespace OwMessage
