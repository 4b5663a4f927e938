#pragma once

#include "DeviceRecord.h"
#include "ObjectRecord.h"

#include <vector>

// Element 0 of each table is the template for new entries; devices are 1..N, objects 1..M, and element 1 of
// the objects is the built-in object of stand-alone devices.
using DeviceTable = std::vector<DeviceRecord>;
using ObjectTable = std::vector<ObjectRecord>;

namespace Tables {

inline int lastIndex(const DeviceTable& t) {
    return static_cast<int>(t.size()) - 1;
}
inline int lastIndex(const ObjectTable& t) {
    return static_cast<int>(t.size()) - 1;
}

QString standaloneObjectName();

DeviceTable defaultDevices(const QString& programFolder);
// Elements 0 (the template, "Default") and 1 (stand-alone devices).
ObjectTable defaultObjects(const QString& programFolder);
// A table that ends before its built-in object gets elements 0 and 1 back from the defaults; a template element 0
// that is there is kept. Devices always name an object from 1 up, so a table without element 1 cannot stand.
void completeObjects(ObjectTable& objects, const QString& programFolder);

// Rebuilds every object's Devices list and DeviceCount from the devices' ObjectIndex.
void rebuildDeviceLists(const DeviceTable& devices, ObjectTable& objects);

} // namespace Tables
