#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Settings file fixtures built byte by byte at the offsets of the stored record layouts, independently of the
// program's own writers, so a test can hold the writer and the reader against the layout itself.
class StoredBytes {
public:
    explicit StoredBytes(int size = 0)
        : m_bytes(size, '\0') {}

    StoredBytes& i16(int offset, qint16 v);
    StoredBytes& i32(int offset, qint32 v);
    StoredBytes& f32(int offset, float v);
    StoredBytes& u8(int offset, quint8 v);
    // Windows-1251, cut to size and padded with spaces.
    StoredBytes& text(int offset, int size, const QString& value);
    StoredBytes& raw(int offset, const QByteArray& bytes);

    const QByteArray& bytes() const { return m_bytes; }
    int size() const { return static_cast<int>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

namespace Fixture {

// Offsets in the 2702-byte device record.
namespace Dev {
enum : int {
    Rom = 0,
    Name = 18,
    TempMin = 48,
    TempMax = 52,
    HumMin = 56,
    HumMax = 60,
    RunPrograms = 64,
    ProgTempMin = 66,
    ProgTempMax = 70,
    ProgPathTempMin = 74,
    ProgPathTempMax = 329,
    SparePath1 = 584,
    ProgHumMin = 839,
    ProgHumMax = 843,
    ProgPathHumMin = 847,
    ProgPathHumMax = 1102,
    SparePath2 = 1357,
    WavPathTempMin = 1612,
    WavPathTempMax = 1867,
    WavPathHumMin = 2122,
    WavPathHumMax = 2377,
    SoundAlarm = 2632,
    TempAlarmOn = 2634,
    HumAlarmOn = 2636,
    SpareFlag = 2638,
    ContinuousSound = 2640,
    Enabled = 2642,
    ShowOnGraph = 2644,
    Spare16 = 2646,
    GraphColor = 2648,
    Correction = 2652,
    IsWet = 2656,
    PairDevice = 2658,
    Temperature = 2660,
    Humidity = 2664,
    ObjectIndex = 2668,
    GridRow = 2670,
    LogTemperature = 2672,
    LogHumidity = 2674,
    SaveLastValue = 2676,
    LastValueUnixTime = 2678,
    LptControl = 2680,
    LptPortTemp = 2682,
    LptPortHum = 2686,
    LptChannel = 2690,
    LptAction = 2694,
    LptNormal = 2698,
    Size = 2702
};
} // namespace Dev

// Offsets in the fixed part of an object record; the Devices block and ten more bytes follow it.
namespace Obj {
enum : int {
    Number = 0,
    Name = 2,
    TempMin = 32,
    TempMax = 36,
    WavPathTempMin = 40,
    WavPathTempMax = 295,
    HumMin = 550,
    HumMax = 554,
    WavPathHumMin = 558,
    WavPathHumMax = 813,
    SoundAlarm = 1068,
    TempAlarmOn = 1070,
    HumAlarmOn = 1072,
    ContinuousSound = 1074,
    Spare1 = 1076,
    Spare2 = 1078,
    Temperature = 1080,
    Humidity = 1084,
    GraphColor = 1088,
    TempSource = 1092,
    HumSource = 1094,
    FixedSize = 1096
};
} // namespace Obj

// The last five int16 of an object record, after its Devices block.
struct ObjectTail {
    qint16 deviceCount = 0;
    qint16 gridRow = 0;
    qint16 folded = 0;
    qint16 logTemperature = 0;
    qint16 logHumidity = 0;
};

// The sound path a template holds for folder.
QString alarmSound(const QString& folder);

// A device record holding the values of a new template.
StoredBytes templateDevice(const QString& folder);
// The fixed part of an object record holding the values of a new template (name "Default").
StoredBytes templateObject(const QString& folder);

// A Devices block: dimension count 1, element count, lowest index 0, the elements; an empty list is a bare
// dimension count 0.
QByteArray deviceList(const QList<qint16>& devices);
// A whole object record: its fixed part (of any size, so older layouts fit too), the Devices block and the tail.
QByteArray objectRecord(const StoredBytes& fixed, const QList<qint16>& devices, const ObjectTail& tail = {});

struct FileLayout {
    QString version = QStringLiteral("2.15.6");
    int deviceRecordSize = 2702;
    int objectRecordSize = 1110;
    std::optional<int> deviceLastIndex; // default: number of records - 1
    std::optional<int> objectLastIndex;
};

// Where the pieces of a fixture file start.
struct FileMap {
    int deviceHeaderAt = 0;
    int devicesAt = 0;
    int objectHeaderAt = 0;
    QList<int> objectAt;
    int endAt = 0;
};

// A whole settings file: magic, version, both sections and the end mark.
QByteArray settingsFile(const QList<QByteArray>& devices, const QList<QByteArray>& objects,
                        const FileLayout& layout = {}, FileMap* map = nullptr);

} // namespace Fixture
