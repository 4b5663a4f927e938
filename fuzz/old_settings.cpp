// The settings files of earlier versions as the start-time conversion meets them: an old devices.dat, or a
// ds1820.dat/objects.dat pair, or all three. The first byte chooses which files the input makes, the next two
// where the pair's content is split. Whatever the conversion saves must read back in full.
#include "DeviceSettingsFile.h"
#include "FuzzSupport.h"
#include "SettingsConverter.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return -1;
    const int mode = data[0] % 3;
    const QByteArray rest = fuzz::bytesOf(data + 3, size - 3);
    const qsizetype split = rest.isEmpty() ? 0 : (data[1] | (data[2] << 8)) % (rest.size() + 1);

    fuzz::clearScratchFolder();
    const QDir folder(fuzz::scratchFolder());
    const QString devicesPath = folder.filePath(QStringLiteral("devices.dat"));
    bool written = true;
    if (mode == 0) {
        written = fuzz::writeFile(devicesPath, rest);
    } else {
        written = fuzz::writeFile(folder.filePath(QStringLiteral("ds1820.dat")), rest.left(split)) &&
                  fuzz::writeFile(folder.filePath(QStringLiteral("objects.dat")), rest.mid(split));
        if (mode == 2)
            written = written && fuzz::writeFile(devicesPath, rest.mid(split));
    }
    if (!written)
        fuzz::fail("the scratch folder cannot be written");

    fuzz::DiscardingSink messages;
    const SettingsConverter::Result result = SettingsConverter::convertFiles(folder.path(), messages);
    if (result.saved) {
        QFile file(devicesPath);
        if (!file.open(QIODevice::ReadOnly))
            fuzz::fail("a converted devices.dat is missing");
        DeviceTable devices;
        ObjectTable objects;
        if (!DeviceSettingsFile::parse(file.readAll(), devices, objects, messages).readInFull())
            fuzz::fail("a converted devices.dat does not read back in full");
    }
    return 0;
}
