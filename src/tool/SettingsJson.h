#pragma once

#include "Tables.h"

#include <QByteArray>

// Both tables as JSON: {"devices": [...], "objects": [...]}, element 0 first, each record an object keyed by
// its field names in stored order. Texts are UTF-8 with the blanks at both ends removed, array fields are
// arrays, flags are true/false and numbers are numbers (a float32 in its shortest exact form; a NaN or an
// infinity, which JSON cannot hold, as null).
namespace SettingsJson {

QByteArray tablesToJson(const DeviceTable& devices, const ObjectTable& objects);

} // namespace SettingsJson
