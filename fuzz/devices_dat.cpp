// devices.dat as the program loads it: both sections parsed, the gaps filled from the defaults, references
// repaired, then saved and read back. What the program saves it must read back whole and unchanged.
#include "DeviceSettingsFile.h"
#include "FuzzSupport.h"
#include "Options.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace F = DeviceSettingsFile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = QStringLiteral("/orvalis-fuzz");
    const QByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::DiscardingSink messages;
    DeviceTable devices;
    ObjectTable objects;
    const F::Contents contents = F::parse(bytes, devices, objects, messages);
    if (devices.empty() || objects.empty())
        fuzz::fail("a table lost its element 0");
    F::fillFromDefaults(devices, objects, contents, folder);
    F::repairReferences(devices, objects);
    Options options = Options::defaults(folder);
    options.TrayIconObjectNum = static_cast<std::int16_t>(size % 7);
    F::checkTrayChoice(options, devices, objects);
    F::resetRunTimeFields(devices, objects);

    const QByteArray saved = F::encode(devices, objects);
    DeviceTable devicesAgain;
    ObjectTable objectsAgain;
    const F::Contents again = F::parse(saved, devicesAgain, objectsAgain, messages);
    if (!again.readInFull())
        fuzz::fail("a saved file does not read back in full");
    if (devicesAgain.size() != devices.size() || objectsAgain.size() != objects.size())
        fuzz::fail("a saved file reads back with other table sizes");
    if (F::encode(devicesAgain, objectsAgain) != saved)
        fuzz::fail("saving what was read back changes the file");
    return 0;
}
