// humid_e.dat as the program reads it: records of temperature and saturation pressure, and the humidity the
// psychrometer computes from them. The input is the file; each pair of float32 taken from its start is also
// tried as a wet and a dry reading.
#include "FuzzSupport.h"
#include "HumidityTable.h"
#include "ReadingCode.h"

#include <QDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content = fuzz::bytesOf(data, size);
    HumidityTable table;
    table.setRecords(content);
    const float readings[] = {-10.0f, 0.0f, 0.05f, 12.3f, 20.0f, 25.5f, 99.9f, 100.0f};
    const auto check = [&](float wet, float dry) {
        const double h = PsychrometricHumidity(table, wet, dry);
        if (std::isnan(h))
            fuzz::fail("humidity is NaN");
        if (!(h >= 0.0 && h <= 100.0) && h != -500.0 && h != -502.0)
            fuzz::fail("humidity is neither a percentage nor a reading code");
    };
    for (float wet : readings) {
        for (float dry : readings)
            check(wet, dry);
    }
    for (std::size_t i = 0; i + 8 <= size && i < 64; i += 8) {
        float wet = 0;
        float dry = 0;
        std::memcpy(&wet, data + i, 4);
        std::memcpy(&dry, data + i + 4, 4);
        check(wet, dry);
    }

    // The file as the program loads it, now and then: reading it is the same whatever the content.
    if (size % 16 == 0) {
        fuzz::clearScratchFolder();
        const QString path = QDir(fuzz::scratchFolder()).filePath(QStringLiteral("humid_e.dat"));
        if (!fuzz::writeFile(path, content))
            fuzz::fail("the scratch folder cannot be written");
        fuzz::DiscardingSink messages;
        HumidityTable loaded;
        LoadHumidityTable(loaded, path, messages);
        if (loaded.entries().size() != table.entries().size() && !loaded.isEmpty())
            fuzz::fail("the loaded table differs from the records");
    }
    return 0;
}
