// What an OWFS client sends the owserver: requests framed by a six-field header, read the way the server
// reads them from a connection (header, checks, payload, path), each path resolved in the tree of the
// devices. The input is the byte stream of one connection.
#include "FuzzSupport.h"
#include "OwMessage.h"
#include "OwTree.h"
#include "Tables.h"

#include <cstddef>
#include <cstdint>

namespace {

DeviceTable makeDevices() {
    DeviceTable devices = Tables::defaultDevices(QStringLiteral("/orvalis-fuzz"));
    const std::int16_t roms[][8] = {{0x28, 0xAC, 0x0F, 0x6A, 0x03, 0x00, 0x00, 0x3F},
                                    {0x10, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x55}};
    const float temperatures[] = {21.5f, -502.0f};
    for (std::size_t i = 0; i < 2; ++i) {
        DeviceRecord d = devices[0];
        for (std::size_t b = 0; b < 8; ++b)
            d.Rom[b] = roms[i][b];
        d.Enabled = true;
        d.Temperature = temperatures[i];
        devices.push_back(d);
    }
    return devices;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DeviceTable devices = makeDevices();
    const OwTree tree(devices);
    QByteArray stream = fuzz::bytesOf(data, size);
    while (stream.size() >= OwMessage::HeaderSize) {
        const OwMessage::Header header = OwMessage::decode(stream.constData());
        if (OwMessage::encode(header) != stream.left(OwMessage::HeaderSize))
            fuzz::fail("a header does not encode back to its bytes");
        if (!OwMessage::acceptable(header))
            break;
        if (stream.size() < OwMessage::HeaderSize + header.payload)
            break;
        const QByteArray payload = stream.mid(OwMessage::HeaderSize, header.payload);
        stream.remove(0, OwMessage::HeaderSize + header.payload);
        const qsizetype end = payload.indexOf('\0');
        const QString path = QString::fromUtf8(end < 0 ? payload : payload.left(end));
        const std::optional<QStringList> entries = tree.list(path);
        const std::variant<QByteArray, int> value = tree.read(path);
        if (const int* error = std::get_if<int>(&value); error && *error >= 0)
            fuzz::fail("a failed read has no negative errno");
        if (entries && !tree.exists(path))
            fuzz::fail("a directory that lists does not exist");
        if (entries) {
            for (const QString& entry : *entries) {
                if (!tree.exists(entry))
                    fuzz::fail("a listed entry does not exist");
            }
        }
        const QByteArray reply = OwMessage::reply(0, header.flags, payload.left(header.size), header.size);
        if (OwMessage::decode(reply.constData()).payload != reply.size() - OwMessage::HeaderSize)
            fuzz::fail("a reply announces another payload length than it carries");
    }
    return 0;
}
