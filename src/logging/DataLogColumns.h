#pragma once

#include "Tables.h"

#include <QLocale>
#include <QString>

#include <vector>

struct Options;
class DataLogCellCache;

// How a value text sits in its fixed-width field; field positions count from the field's first character u.
enum class DataLogPlacement {
    Value,           // a formatted value ending at u + 7
    ValueWithSymbol, // a formatted value ending at u + 6, its "°" or "%" at u + 7
    Mark,            // "Err" or "Off" starting at u + 5
    Code,            // a reading code or "-999" starting at u + 4
};

struct DataLogCell {
    QString text;
    DataLogPlacement placement = DataLogPlacement::Value;
    bool operator==(const DataLogCell&) const = default;
};

// One logged column: its identifier (eight characters, shared by the two columns of one record) and the text
// of its current value.
struct DataLogColumn {
    QString identifier;
    DataLogCell cell;
};

// What a build fills in: a data line needs only the values, a title line only the identifiers.
enum class DataLogContent { Both, Values, Identifiers };

// The logged columns, built anew from the tables for every line.
namespace DataLogColumns {

// Objects from index 1 in table order: the object's temperature and humidity when logged, then those of each
// of its devices in the order of its Devices list. The part content leaves out stays empty. A cache, when given,
// supplies the value texts it already holds.
std::vector<DataLogColumn> build(const DeviceTable& devices, const ObjectTable& objects, const Options& options,
                                 const QLocale& locale = QLocale(), DataLogContent content = DataLogContent::Both,
                                 DataLogCellCache* cache = nullptr);

// " OBJ_" + n in three digits; a longer n fills the digits from the right (" OBJ1234").
QString objectIdentifier(int index);
// "DS" + the family code in two hex digits + "_" + n in three digits: DS10_ (DS18S20), DS28_ (DS18B20),
// DS81_ (DS2401), DS12_ (DS2406), and the same rule for any other family.
QString deviceIdentifier(int family, int index);

// A temperature of an object or device; a disabled device gives "Off", or "-999" with "LogWriteErrVal".
DataLogCell temperatureCell(float value, bool enabled, const Options& options, const QLocale& locale = QLocale());
DataLogCell humidityCell(float value, bool enabled, const Options& options, const QLocale& locale = QLocale());

} // namespace DataLogColumns
