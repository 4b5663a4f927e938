#include "SettingsConverter.h"

#include "ByteReader.h"
#include "CoreLog.h"
#include "DeviceSettingsFile.h"
#include "MessageSink.h"
#include "Options.h"
#include "ProgramFolder.h"
#include "ReadingCode.h"
#include "SettingsStore.h"
#include "StoredFields.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace SettingsConverter {

namespace {

namespace F = DeviceSettingsFile;
using stored::readFlag;
using stored::readText;

constexpr int Ds1820RecordSize = 1120;
constexpr int OldObjectRecordSize = 1102; // counts the Devices block as 4 bytes
constexpr int OddPathLengthUnit = 1150;
constexpr int Devices2114RecordSize = 1150;
constexpr int Devices2124RecordSize = 2698;
// A section header holds its last index as an int16.
constexpr qsizetype MaxRecords = 32768;

const QString kVersion2114 = QStringLiteral("2.11.4");
const QString kVersion2124 = QStringLiteral("2.12.4");
const QString kVersion2134 = QStringLiteral("2.13.4");

// The values every converted device gets; the old layouts had no parallel-port outputs.
void setConvertedDefaults(DeviceRecord& d) {
    d.Temperature = ReadingCode::NoValue;
    d.Humidity = ReadingCode::NoValue;
    d.LptControl = false;
    d.LptPortTemp = 888;
    d.LptPortHum = 888;
    d.LptChannel = {0, 0, 0, 0};
    d.LptAction = {2, 2, 2, 2};
    d.LptNormal = {0, 0, 0, 0};
}

// Devices of an old devices.dat also get the program limits and the switches the old layouts lacked.
void setDevicesDatDefaults(DeviceRecord& d) {
    setConvertedDefaults(d);
    d.RunPrograms = false;
    d.SaveLastValue = false;
    d.LastValueUnixTime = false;
    d.ProgTempMin = d.TempMin;
    d.ProgTempMax = d.TempMax;
    d.ProgHumMin = d.HumMin;
    d.ProgHumMax = d.HumMax;
}

float wholeDegrees(ByteReader& in) {
    return static_cast<float>(in.int16());
}

// ds1820.dat: limits in whole degrees, no program paths.
DeviceRecord deviceFrom1120(QByteArrayView record) {
    ByteReader in(record);
    DeviceRecord d;
    for (auto& b : d.Rom)
        b = in.int16();
    readText(in, d.Name);
    d.TempMin = wholeDegrees(in);
    d.TempMax = wholeDegrees(in);
    d.HumMin = wholeDegrees(in);
    d.HumMax = wholeDegrees(in);
    readText(in, d.WavPathTempMin);
    readText(in, d.WavPathTempMax);
    readText(in, d.WavPathHumMin);
    readText(in, d.WavPathHumMax);
    in.seek(1076);
    d.SoundAlarm = readFlag(in);
    in.seek(1084);
    d.ContinuousSound = readFlag(in);
    d.Enabled = readFlag(in);
    in.seek(1092);
    d.GraphColor = in.int32();
    d.Correction = in.float32();
    d.IsWet = readFlag(in);
    d.PairDevice = in.int16();
    in.seek(1112);
    d.ObjectIndex = in.int16();
    in.seek(1116);
    d.LogTemperature = readFlag(in);
    d.LogHumidity = readFlag(in);
    setConvertedDefaults(d);
    return d;
}

// devices.dat 2.11.4: float limits, sound paths, no program paths.
DeviceRecord deviceFrom1150(QByteArrayView record) {
    ByteReader in(record);
    DeviceRecord d;
    for (auto& b : d.Rom)
        b = in.int16();
    readText(in, d.Name);
    d.TempMin = in.float32();
    d.TempMax = in.float32();
    d.HumMin = in.float32();
    d.HumMax = in.float32();
    readText(in, d.WavPathTempMin);
    readText(in, d.WavPathTempMax);
    readText(in, d.WavPathHumMin);
    readText(in, d.WavPathHumMax);
    d.SoundAlarm = readFlag(in);
    in.seek(1092);
    d.ContinuousSound = readFlag(in);
    d.Enabled = readFlag(in);
    in.seek(1100);
    d.GraphColor = in.int32();
    d.Correction = in.float32();
    d.IsWet = readFlag(in);
    d.PairDevice = in.int16();
    in.seek(1120);
    d.ObjectIndex = in.int16();
    in.seek(1124);
    d.LogTemperature = readFlag(in);
    d.LogHumidity = readFlag(in);
    setDevicesDatDefaults(d);
    return d;
}

// devices.dat 2.12.4 and 2.13.4: the current layout up to LogHumidity; only the named fields are taken over.
DeviceRecord deviceFrom2698(QByteArrayView record) {
    QByteArray full = record.toByteArray();
    full.append(QByteArray(DeviceRecord::StoredSize - full.size(), '\0'));
    ByteReader in(full);
    DeviceRecord old;
    old.read(in);

    DeviceRecord d;
    d.Rom = old.Rom;
    d.Name = old.Name;
    d.TempMin = old.TempMin;
    d.TempMax = old.TempMax;
    d.HumMin = old.HumMin;
    d.HumMax = old.HumMax;
    d.ProgPathTempMin = old.ProgPathTempMin;
    d.ProgPathTempMax = old.ProgPathTempMax;
    d.ProgPathHumMin = old.ProgPathHumMin;
    d.ProgPathHumMax = old.ProgPathHumMax;
    d.SparePath1 = old.SparePath1;
    d.SparePath2 = old.SparePath2;
    d.WavPathTempMin = old.WavPathTempMin;
    d.WavPathTempMax = old.WavPathTempMax;
    d.WavPathHumMin = old.WavPathHumMin;
    d.WavPathHumMax = old.WavPathHumMax;
    d.SoundAlarm = old.SoundAlarm;
    d.ContinuousSound = old.ContinuousSound;
    d.Enabled = old.Enabled;
    d.GraphColor = old.GraphColor;
    d.Correction = old.Correction;
    d.IsWet = old.IsWet;
    d.PairDevice = old.PairDevice;
    d.ObjectIndex = old.ObjectIndex;
    d.LogTemperature = old.LogTemperature;
    d.LogHumidity = old.LogHumidity;
    setDevicesDatDefaults(d);
    return d;
}

// objects.dat: limits in whole degrees; the Devices block as in the current layout.
ObjectRecord objectFrom1102(ByteReader& in) {
    ObjectRecord o;
    o.Number = in.int16();
    readText(in, o.Name);
    o.TempMin = wholeDegrees(in);
    o.TempMax = wholeDegrees(in);
    readText(in, o.WavPathTempMin);
    readText(in, o.WavPathTempMax);
    o.HumMin = wholeDegrees(in);
    o.HumMax = wholeDegrees(in);
    readText(in, o.WavPathHumMin);
    readText(in, o.WavPathHumMax);
    o.SoundAlarm = readFlag(in);
    o.TempAlarmOn = readFlag(in);
    o.HumAlarmOn = readFlag(in);
    o.ContinuousSound = readFlag(in);
    o.Spare1 = in.int16();
    o.Spare2 = in.int16();
    in.skip(8);
    o.GraphColor = in.int32();
    o.TempSource = in.int16();
    o.HumSource = in.int16();
    o.Devices = ObjectRecord::readDeviceList(in);
    o.DeviceCount = in.int16();
    o.GridRow = in.int16();
    o.Folded = readFlag(in);
    o.LogTemperature = readFlag(in);
    o.LogHumidity = readFlag(in);
    o.Temperature = ReadingCode::NoValue;
    o.Humidity = ReadingCode::NoValue;
    return o;
}

// Up to count old object records, dropping one the data does not hold completely; consumed gets the bytes the
// records read took.
ObjectTable readOldObjects(QByteArrayView data, qsizetype count, qsizetype& consumed) {
    ObjectTable table;
    ByteReader in(data);
    count = qMin(count, MaxRecords);
    table.reserve(static_cast<std::size_t>(qMin(count, data.size() / F::MinObjectRecordSize + 1)));
    for (qsizetype i = 0; i < count; ++i) {
        ByteReader probe = in;
        ObjectRecord o = objectFrom1102(probe);
        if (probe.pos() > probe.size())
            break;
        in = probe;
        table.push_back(std::move(o));
    }
    consumed = in.pos();
    return table;
}

// Whether the bytes after the records read hold nothing: a part of a record cut short, or anything else after the
// last whole record, is data the conversion would drop.
bool restIsBlank(QByteArrayView data, qsizetype consumed) {
    const QByteArrayView rest = data.sliced(qMin(consumed, data.size()));
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\0'; });
}

bool readWholeFile(const QString& path, QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    return true;
}

// A copy of an old file that is about to be rewritten although part of it could not be read.
QString keepCopy(const QString& path, const QString& version) {
    QString target = path + QLatin1Char('.') + version + QStringLiteral(".bak");
    for (int n = 1; QFileInfo::exists(target) && n < 100; ++n)
        target = path + QLatin1Char('.') + version + QStringLiteral(".%1.bak").arg(n);
    if (QFileInfo::exists(target) || !QFile::copy(path, target))
        return QString();
    return target;
}

Result convertDevicesDat(const QString& folder, const QString& path, const QByteArray& data, const QString& version,
                         MessageSink& messages) {
    Result result;
    result.source = Result::Source::DevicesDat;
    result.oldVersion = version;
    const bool layout1150 = version == kVersion2114;
    const int oldSize = layout1150 ? Devices2114RecordSize : Devices2124RecordSize;

    DeviceTable devices = Tables::defaultDevices(folder);
    ObjectTable objects = Tables::defaultObjects(folder);
    bool incomplete = false;

    ByteReader in(data);
    in.seek(F::MagicSize + F::VersionSize);
    const F::SectionHeader deviceHeader = F::nextSection(in);
    QList<QByteArrayView> oldDevices;
    if (deviceHeader.recordSize == oldSize && deviceHeader.lastIndex >= 0) {
        const int present = F::fixedRecordsPresent(in, deviceHeader, oldSize);
        incomplete = present < deviceHeader.lastIndex + 1;
        for (int i = 0; i < present; ++i) {
            oldDevices.append(QByteArrayView(data).sliced(in.pos(), oldSize));
            in.skip(oldSize);
        }
    } else {
        messages.showMessage(F::deviceSectionMessage(), MessageIcon::None);
        incomplete = true;
    }

    const F::SectionHeader objectHeader = F::nextSection(in);
    if (objectHeader.recordSize == ObjectRecord::AnnouncedSize && objectHeader.lastIndex >= 0) {
        bool truncated = false;
        ObjectTable read = F::readObjectRecords(in, objectHeader.lastIndex, truncated);
        if (!read.empty()) {
            objects = std::move(read);
            Tables::completeObjects(objects, folder);
        }
        incomplete = incomplete || truncated;
    } else {
        messages.showMessage(F::objectSectionMessage(), MessageIcon::None);
        incomplete = true;
    }

    if (oldDevices.size() >= 2) {
        devices.clear();
        devices.reserve(static_cast<std::size_t>(oldDevices.size()));
        for (QByteArrayView record : oldDevices)
            devices.push_back(layout1150 ? deviceFrom1150(record) : deviceFrom2698(record));
    }

    if (incomplete) {
        result.backup = keepCopy(path, version);
        if (result.backup.isEmpty()) {
            qCWarning(lcCore) << "no copy of" << path << "could be made; it is left as it is";
            return result;
        }
    }
    result.saved = SaveDeviceSettings(folder, devices, objects);
    qCDebug(lcCore) << "converted" << path << "of version" << version << (result.saved ? "" : "(not saved)");
    return result;
}

// What a pair conversion found: whether both files could be opened, and whether each went into the tables whole.
struct PairRead {
    bool ok = false; // both files could be opened
    bool devicesWhole = true;
    bool objectsWhole = true;
};

// ds1820.dat as 1120-byte records, objects.dat as 1102-byte ones.
PairRead convertPair1120(const QString& ds1820Path, const QString& objectsPath, DeviceTable& devices,
                         ObjectTable& objects) {
    PairRead r;
    // Its length is a whole number of records: all of them are read, or it is a lone template, which is no loss.
    const qint64 deviceLength = QFileInfo(ds1820Path).size();
    const qint64 lastDevice = deviceLength / Ds1820RecordSize - 1;
    if (lastDevice > 0) {
        QByteArray data;
        if (!readWholeFile(ds1820Path, data))
            return r;
        const qsizetype count =
            std::min({qsizetype(lastDevice) + 1, data.size() / qsizetype(Ds1820RecordSize), MaxRecords});
        if (count >= 2) {
            devices.clear();
            for (qsizetype i = 0; i < count; ++i)
                devices.push_back(deviceFrom1120(QByteArrayView(data).sliced(i * Ds1820RecordSize, Ds1820RecordSize)));
        }
        r.devicesWhole = restIsBlank(data, count * Ds1820RecordSize);
    }

    // The old object records vary in size, so their number is only estimated from the length. A file of at most
    // one record converts nothing, but is still read to tell a lone template from a record cut short.
    QByteArray data;
    if (!readWholeFile(objectsPath, data))
        return r;
    const qint64 lastObject = qRound64(double(data.size()) / OldObjectRecordSize - 1);
    qsizetype consumed = 0;
    ObjectTable read = readOldObjects(data, qMax<qsizetype>(qsizetype(lastObject) + 1, 1), consumed);
    if (lastObject > 0 && read.size() >= 2)
        objects = std::move(read);
    r.objectsWhole = restIsBlank(data, consumed);
    r.ok = true;
    return r;
}

// The path kept for a ds1820.dat whose length is a multiple of 1150 but not of 1120: both files are read as
// records of the current layout.
PairRead convertPairCurrentLayout(const QString& ds1820Path, const QString& objectsPath, DeviceTable& devices,
                                  ObjectTable& objects) {
    PairRead r;
    QByteArray deviceData;
    if (!readWholeFile(ds1820Path, deviceData))
        return r;
    const qint64 lastDevice = deviceData.size() / DeviceRecord::StoredSize - 1;
    qsizetype deviceCount = 0;
    if (lastDevice > 0) {
        const qsizetype count =
            std::min({qsizetype(lastDevice) + 1, deviceData.size() / qsizetype(DeviceRecord::StoredSize), MaxRecords});
        if (count >= 2) {
            ByteReader in(deviceData);
            devices.assign(static_cast<std::size_t>(count), DeviceRecord{});
            for (DeviceRecord& d : devices)
                d.read(in);
            deviceCount = count;
        }
    }
    // A lone template record is no loss; any other part of the file that was not read is.
    r.devicesWhole = restIsBlank(deviceData, qMax(deviceCount, qsizetype(1)) * DeviceRecord::StoredSize);

    QByteArray data;
    if (!readWholeFile(objectsPath, data))
        return r;
    const qint64 lastObject = qRound64(double(data.size()) / ObjectRecord::AnnouncedSize - 1);
    ByteReader in(data);
    bool truncated = false;
    ObjectTable read =
        F::readObjectRecords(in, static_cast<int>(qBound<qint64>(0, lastObject, MaxRecords - 1)), truncated);
    if (lastObject > 0 && read.size() >= 2)
        objects = std::move(read);
    r.objectsWhole = restIsBlank(data, in.pos());
    r.ok = true;
    return r;
}

Result convertPair(const QString& folder, const QString& ds1820Path, const QString& objectsPath) {
    Result result;
    const bool objectsExist = QFileInfo::exists(objectsPath);
    const qint64 deviceLength = QFileInfo(ds1820Path).size();
    const qint64 objectLength = objectsExist ? QFileInfo(objectsPath).size() : 0;

    PairRead read;
    if (objectsExist && deviceLength > 0 && objectLength > 0) {
        DeviceTable devices = Tables::defaultDevices(folder);
        ObjectTable objects = Tables::defaultObjects(folder);
        if (deviceLength % Ds1820RecordSize == 0)
            read = convertPair1120(ds1820Path, objectsPath, devices, objects);
        else if (deviceLength % OddPathLengthUnit == 0)
            read = convertPairCurrentLayout(ds1820Path, objectsPath, devices, objects);
        if (read.ok) {
            result.source = Result::Source::Ds1820Pair;
            result.saved = SaveDeviceSettings(folder, devices, objects);
        }
    }

    // The old files go only once their content is safe in devices.dat, and only a file that was read whole.
    if (result.saved) {
        const std::pair<QString, bool> files[] = {{objectsPath, read.objectsWhole}, {ds1820Path, read.devicesWhole}};
        for (const auto& [path, whole] : files) {
            if (!whole) {
                result.kept.append(path);
                result.partlyRead.append(path);
                qCWarning(lcCore) << "part of" << path << "could not be read; it is kept";
            } else if (QFileInfo::exists(path) && QFile::remove(path)) {
                result.removed.append(path);
            }
        }
        qCDebug(lcCore) << "converted" << ds1820Path << "and" << objectsPath;
    } else {
        result.kept.append(ds1820Path);
        if (objectsExist)
            result.kept.append(objectsPath);
        qCDebug(lcCore) << "left" << result.kept << "as they are: nothing could be converted";
    }
    return result;
}

} // namespace

void removeObsoleteOptions(SettingsStore& store) {
    const QString key = QStringLiteral("Version");
    const std::optional<QString> value = store.value(OptionKeys::Section, key);
    if (value && !value->isEmpty())
        store.remove(OptionKeys::Section, key);
}

Result convertFiles(const QString& folder, MessageSink& messages) {
    const QString devicesPath = F::filePath(folder);
    if (QFileInfo::exists(devicesPath)) {
        QByteArray data;
        if (!readWholeFile(devicesPath, data) || data.left(F::MagicSize) != F::magic())
            return {};
        const QString version = QString::fromLatin1(data.mid(F::MagicSize, F::VersionSize)).trimmed();
        if (version == kVersion2114 || version == kVersion2124 || version == kVersion2134)
            return convertDevicesDat(folder, devicesPath, data, version, messages);
        // The current version, or one this program does not know: read later as a current file.
        return {};
    }

    const QString ds1820Path = ProgramFolder::findFile(folder, QStringLiteral("ds1820.dat"));
    if (QFileInfo::exists(ds1820Path))
        return convertPair(folder, ds1820Path, ProgramFolder::findFile(folder, QStringLiteral("objects.dat")));
    return {};
}

Result convertOldSettings(const QString& programFolder, SettingsStore& store, MessageSink& messages) {
    removeObsoleteOptions(store);
    return convertFiles(programFolder, messages);
}

} // namespace SettingsConverter
