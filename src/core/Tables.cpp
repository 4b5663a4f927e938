#include "Tables.h"

namespace Tables {

QString standaloneObjectName() {
    return QStringLiteral("Самостоятельные устройства");
}

DeviceTable defaultDevices(const QString& programFolder) {
    return {DeviceRecord::makeTemplate(programFolder)};
}

ObjectTable defaultObjects(const QString& programFolder) {
    ObjectTable t{ObjectRecord::makeTemplate(programFolder)};
    ObjectRecord standalone = t[0];
    standalone.Name.setText(standaloneObjectName());
    t.push_back(standalone);
    return t;
}

void completeObjects(ObjectTable& objects, const QString& programFolder) {
    if (objects.size() >= 2)
        return;
    ObjectTable defaults = defaultObjects(programFolder);
    if (objects.empty())
        objects = std::move(defaults);
    else
        objects.push_back(std::move(defaults[1]));
}

void rebuildDeviceLists(const DeviceTable& devices, ObjectTable& objects) {
    for (std::size_t i = 1; i < objects.size(); ++i) {
        objects[i].Devices = {0};
        objects[i].DeviceCount = 0;
    }
    for (std::size_t d = 1; d < devices.size(); ++d) {
        const int o = devices[d].ObjectIndex;
        if (o < 1 || o >= static_cast<int>(objects.size()))
            continue;
        objects[o].Devices.append(static_cast<std::int16_t>(d));
        ++objects[o].DeviceCount;
    }
}

} // namespace Tables
