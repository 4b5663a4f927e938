/*
 * Tests that devices.dat is read and written in its stored layout, and that damage to it does not
 * lead to unsound tables. A test usually builds bytes with standardFile, writes them to its own
 * TempHome, calls load with a fresh Loaded, and checks the tables, the result flags and the
 * recorded messages; several then save and look at the folder. The offsets that come with the
 * standard bytes tell the damage rows where to cut or patch. Each test works in a home of its own,
 * so no files pass from one to another.
 */
#include "DeviceSettingsFile.h"
#include "FileSizeLimit.h"
#include "LptRestingStates.h"
#include "Options.h"
#include "RecordingMessages.h"
#include "SettingsFixtures.h"
#include "StandardSettingsFile.h"
#include "Tables.h"
#include "TempHome.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

using namespace Fixture;

namespace {

// Messages are compared as whole strings and in order, so a change of wording in the program has
// to be made here as well.
const QString kDeviceSection = QStringLiteral(
    "Файл настроек устройств поврежден или имеет другой формат. Чтение данных об устройствах невозможно");
const QString kObjectSection =
    QStringLiteral("Файл настроек устройств поврежден или имеет другой формат. Чтение данных об объектах невозможно");
const QString kDamaged = QStringLiteral("Файл настройки устройств и объектов поврежден!");
const QString kLpt = QStringLiteral("Библиотека dlportio.dll повреждена или отсутствует. Функция управления "
                                    "устройствами через LPT порт будет недоступна.");

struct Loaded {
    DeviceTable devices;
    ObjectTable objects;
    Options options;
    RecordingMessages messages;
    DeviceSettingsLoad result;
};

// Options are set before the call because the load both reads and corrects the tray choice in
// them. Without lpt the tests expect no LPT message, so only the test of the resting states passes
// one.
void load(const TempHome& home, Loaded& out, LptRestingStates* lpt = nullptr) {
    out.options = Options::defaults(home.path());
    out.result = LoadDeviceSettings(home.path(), out.devices, out.objects, out.options, out.messages, lpt);
}

// Loading clears these; everything else must come back as it was written.
void clearRunTime(DeviceTable& devices, ObjectTable& objects) {
    for (std::size_t i = 1; i < devices.size(); ++i) {
        devices[i].Temperature = -500.0f;
        devices[i].Humidity = -500.0f;
        devices[i].TempAlarmOn = false;
        devices[i].HumAlarmOn = false;
        devices[i].SpareFlag = 0;
    }
    for (std::size_t i = 1; i < objects.size(); ++i) {
        objects[i].Temperature = -500.0f;
        objects[i].Humidity = -500.0f;
        objects[i].TempAlarmOn = false;
        objects[i].HumAlarmOn = false;
    }
}

// After any load, whatever the file held, every reference points at something that exists.
void verifyReferencesSound(const DeviceTable& devices, const ObjectTable& objects) {
    // Both tables must hold element 0, otherwise size() - 1 below would give -1 and the loops
    // would check nothing. A failed QVERIFY returns only from this helper, not from the test that
    // called it, so a caller that goes on must ask QTest::currentTestFailed().
    QVERIFY(!devices.empty());
    QVERIFY(!objects.empty());
    const int n = int(devices.size()) - 1;
    const int m = int(objects.size()) - 1;
    for (int d = 1; d <= n; ++d) {
        const int o = devices[std::size_t(d)].ObjectIndex;
        // Index 1 passes even if the table holds the template alone: with m = 0 the test o <= m
        // fails for 1, and the second half lets it through.
        QVERIFY2(o >= 1 && (o <= m || o == 1), qPrintable(QStringLiteral("device %1 object %2").arg(d).arg(o)));
    }
    for (int o = 1; o <= m; ++o) {
        for (int source : {int(objects[std::size_t(o)].TempSource), int(objects[std::size_t(o)].HumSource)}) {
            // -1 and 0 name no device and stand as they are. A positive source must lie within the
            // table before it is used as an index, and that device must belong to this very
            // object: a source of 2 in object 3 is sound only if device 2 has ObjectIndex 3.
            QVERIFY(source >= -1 && source <= n);
            if (source > 0)
                QCOMPARE(int(devices[std::size_t(source)].ObjectIndex), o);
        }
    }
}

class FakeLpt : public LptRestingStates {
public:
    void resetCache() override { calls.append(QStringLiteral("reset")); }
    bool applyRestingStates(const DeviceTable& devices) override {
        calls.append(QStringLiteral("apply"));
        // This is a copy, so it keeps the table as it stood at the moment of the call, whatever
        // the load did to it afterwards.
        seen = devices;
        return succeed;
    }
    bool succeed = true;
    QStringList calls;
    DeviceTable seen;
};

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void readsStoredLayout();
    void writesStoredLayout();
    void writeThenReadGivesSameTables();
    void noValidMagicGivesDefaults_data();
    void noValidMagicGivesDefaults();
    void deviceRecordSize2700();
    void referenceRepairs_data();
    void referenceRepairs();
    void trayChoice_data();
    void trayChoice();
    void damagedFiles_data();
    void damagedFiles();
    void unreadFileKeptBeforeSave_data();
    void unreadFileKeptBeforeSave();
    void damagedCopyNumbered();
    void unreadDeviceTemplateIsDefault_data();
    void unreadDeviceTemplateIsDefault();
    void builtInObjectRebuilt_data();
    void builtInObjectRebuilt();
    void randomDamageIsSafe();
    void lptRestingStates_data();
    void lptRestingStates();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void fileNameWithoutRegardToCase();
};

void TestSettingsFile::readsStoredLayout() {
    TempHome home;
    const StandardFile file = standardFile(home.path());
    QVERIFY(home.write(QStringLiteral("devices.dat"), file.bytes));
    // Three devices: last index 3 and four records; the object section starts right after them.
    QCOMPARE(file.map.devicesAt, 72 + 3 + 14);
    // With devicesAt at 89 this gives 89 + 10808 + 3 = 10900: element 0 is stored like any device,
    // so last index 3 means four records, and the three extra bytes are the section separator.
    QCOMPARE(file.map.objectHeaderAt, file.map.devicesAt + 4 * 2702 + 3);
    // Ten characters of name, then two little-endian 16-bit numbers: 03 00 is the last index 3, 8e
    // 0a is 0x0A8E = 2702, the record size. The length is passed explicitly because the zero byte
    // would otherwise end the string.
    QCOMPARE(file.bytes.mid(file.map.deviceHeaderAt, 14), QByteArray("DS1820    \x03\x00\x8e\x0a", 14));

    Loaded l;
    load(home, l);
    QVERIFY(l.result.fileValid);
    QVERIFY(!l.result.damaged);
    QVERIFY(l.messages.messages.isEmpty());
    QCOMPARE(l.devices.size(), std::size_t(4));
    QCOMPARE(l.objects.size(), std::size_t(4));
    QCOMPARE(l.devices[0], DeviceRecord::makeTemplate(home.path()));

    const DeviceRecord& d1 = l.devices[1];
    QCOMPARE(d1.romHex(), QStringLiteral("28AC0F6A0300003F"));
    QCOMPARE(d1.Name.text(), QStringLiteral("Подвал"));
    QCOMPARE(d1.TempMin, -10.5f);
    QCOMPARE(d1.TempMax, 30.25f);
    QCOMPARE(d1.HumMax, 100.0f);
    QVERIFY(d1.RunPrograms);
    QCOMPARE(d1.ProgPathTempMin.text(), QStringLiteral("/usr/bin/notify низко"));
    QCOMPARE(d1.WavPathHumMax.text(), alarmSound(home.path()));
    QCOMPARE(d1.Spare16, qint16(0x1234));
    QCOMPARE(d1.GraphColor, 0x00FF8040);
    QCOMPARE(d1.Correction, -0.5f);
    QCOMPARE(d1.PairDevice, qint16(2));
    QCOMPARE(d1.ObjectIndex, qint16(2));
    QCOMPARE(d1.GridRow, qint16(5));
    QVERIFY(d1.ShowOnGraph && d1.SaveLastValue && d1.LastValueUnixTime && d1.LptControl);
    QCOMPARE(d1.LptPortTemp, 888);
    QCOMPARE(d1.LptPortHum, 632);
    QCOMPARE(d1.LptChannel, (std::array<quint8, 4>{3, 4, 5, 6}));
    QCOMPARE(d1.LptAction, (std::array<quint8, 4>{1, 0, 2, 1}));
    QCOMPARE(d1.LptNormal, (std::array<quint8, 4>{0, 1, 0, 1}));
    // Run-time leftovers are cleared.
    QCOMPARE(d1.Temperature, -500.0f);
    QCOMPARE(d1.Humidity, -500.0f);
    QVERIFY(!d1.TempAlarmOn && !d1.HumAlarmOn);
    QCOMPARE(d1.SpareFlag, qint16(0));

    QCOMPARE(l.devices[2].Name.text(), QStringLiteral("Влажный"));
    QVERIFY(l.devices[2].IsWet && l.devices[2].LogHumidity && l.devices[2].ContinuousSound);
    // A family code that is neither 16 nor 40 loads all the same.
    QCOMPARE(l.devices[3].family(), 0x81);
    QCOMPARE(l.devices[3].Name.text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
    QVERIFY(!l.devices[3].Enabled && !l.devices[3].SoundAlarm);

    QCOMPARE(l.objects[0].Name.text(), QStringLiteral("Default"));
    QVERIFY(l.objects[0].Devices.isEmpty());
    QCOMPARE(l.objects[1].Name.text(), QStringLiteral("Самостоятельные устройства"));
    const ObjectRecord& o2 = l.objects[2];
    QCOMPARE(o2.Number, qint16(2));
    QCOMPARE(o2.Name.text(), QStringLiteral("Склад"));
    QCOMPARE(o2.TempMin, -5.0f);
    QCOMPARE(o2.Spare1, qint16(-77));
    QCOMPARE(o2.Spare2, qint16(99));
    QCOMPARE(o2.GraphColor, 0x123456);
    QCOMPARE(o2.TempSource, qint16(1));
    QCOMPARE(o2.HumSource, qint16(2));
    // The list carries a 0 at position 0, so real devices start at position 1 and DeviceCount is
    // one less than the length: three entries, two devices. Object 3 below has {0, 3} for its
    // single device.
    QCOMPARE(o2.Devices, (QList<qint16>{0, 1, 2}));
    QCOMPARE(o2.DeviceCount, qint16(2));
    QCOMPARE(o2.GridRow, qint16(4));
    QVERIFY(o2.Folded && o2.LogTemperature && !o2.LogHumidity && o2.ContinuousSound);
    QCOMPARE(o2.Temperature, -500.0f);
    QVERIFY(!o2.TempAlarmOn && !o2.HumAlarmOn);
    QCOMPARE(l.objects[3].HumMax, 95.5f);
    QCOMPARE(l.objects[3].Devices, (QList<qint16>{0, 3}));
    QVERIFY(l.objects[3].LogHumidity);
}

void TestSettingsFile::writesStoredLayout() {
    // What was read goes back byte for byte, spare fields and odd padding included; only the run-time leftovers
    // differ, and those the load cleared.
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"), standardFile(home.path()).bytes));
    Loaded l;
    load(home, l);
    QVERIFY(SaveDeviceSettings(home.path(), l.devices, l.objects));
    const QByteArray written = home.read(QStringLiteral("devices.dat"));
    // The third argument asks for the same file with the run-time fields already cleared, which is
    // the one difference a load followed by a save may make.
    const QByteArray expected = standardFile(home.path(), {}, true).bytes;
    QCOMPARE(written.size(), expected.size());
    QCOMPARE(written, expected);
}

void TestSettingsFile::writeThenReadGivesSameTables() {
    TempHome home;
    DeviceTable devices = Tables::defaultDevices(home.path());
    ObjectTable objects = Tables::defaultObjects(home.path());
    for (int i = 2; i <= 4; ++i) {
        ObjectRecord o = objects[0];
        o.Number = qint16(i);
        o.Name.setText(QStringLiteral("Объект %1").arg(i));
        o.TempSource = 0;
        o.GraphColor = 0x10101 * i;
        o.Spare2 = qint16(-i);
        o.GridRow = qint16(10 + i);
        o.Temperature = 12.5f; // run time
        o.HumAlarmOn = true;   // run time
        objects.push_back(o);
    }
    for (int i = 1; i <= 6; ++i) {
        DeviceRecord d = devices[0];
        d.Rom = {0x28, qint16(i), 0x11, 0x22, 0x33, 0x44, 0x55, qint16(0xA0 + i), 0};
        d.Name.setText(QStringLiteral("Датчик №%1 ").arg(i) + QString(40, QLatin1Char('x'))); // cut to 30
        d.TempMin = -20.0f + float(i) * 0.1f;
        d.Correction = 0.0625f * float(i);
        // Devices 1 to 6 go to objects 2, 3, 4, 1, 2, 3. Object 3 thus owns devices 2 and 6, the
        // two that serve as its sources below; with other owners the load would reset those
        // sources to 0 and report damage.
        d.ObjectIndex = qint16(1 + i % 4);
        d.IsWet = i % 2 == 0;
        d.PairDevice = qint16(i % 2 == 0 ? i - 1 : i + 1);
        d.SparePath1.raw[7] = char(0xFF);
        d.Spare16 = qint16(i * 1000);
        d.LptNormal = {quint8(i % 2), 1, 0, 1};
        d.GridRow = qint16(i);
        d.Temperature = 20.0f + float(i); // run time
        d.SpareFlag = 3;                  // run time
        d.TempAlarmOn = true;             // run time
        devices.push_back(d);
    }
    objects[3].TempSource = 2;
    objects[3].HumSource = 6;
    // Has to come after ObjectIndex is set for every device and before the save, since each stored
    // object record carries its own device list.
    Tables::rebuildDeviceLists(devices, objects);

    QVERIFY(SaveDeviceSettings(home.path(), devices, objects));
    qsizetype objectBytes = 0;
    for (const ObjectRecord& o : objects)
        objectBytes += o.storedSize();
    // Seven device records are the template and the six devices. The fixed parts are 89 bytes up
    // to the devices, 18914 for the devices, 17 for separator and object header and 7 for the end
    // mark, 19027 in all; the objects come on top.
    QCOMPARE(home.read(QStringLiteral("devices.dat")).size(), 72 + 3 + 14 + 7 * 2702 + 3 + 14 + objectBytes + 7);

    Loaded l;
    load(home, l);
    QVERIFY(l.messages.messages.isEmpty());
    // The expected tables are cleared only now. Clearing them before the save would put no
    // run-time values in the file, and the test would not notice a load that keeps them.
    clearRunTime(devices, objects);
    QCOMPARE(l.devices.size(), devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i)
        QVERIFY2(l.devices[i] == devices[i], qPrintable(QStringLiteral("device %1").arg(i)));
    QCOMPARE(l.objects.size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        QVERIFY2(l.objects[i] == objects[i], qPrintable(QStringLiteral("object %1").arg(i)));
}

void TestSettingsFile::noValidMagicGivesDefaults_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    TempHome scratch;
    const QByteArray good = standardFile(scratch.path()).bytes;
    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("empty") << true << QByteArray();
    QTest::newRow("cut inside the magic") << true << good.left(20);
    // The magic is compared with regard to case, unlike the file name, so the changed letters make
    // the whole file invalid.
    QTest::newRow("magic in other case") << true << QByteArray(good).replace("Orvalis device", "ORVALIS DEVICE");
    QTest::newRow("not a settings file") << true << QByteArray("[Options]\r\nPort=1\r\n");
}

void TestSettingsFile::noValidMagicGivesDefaults() {
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    TempHome home;
    if (present)
        QVERIFY(home.write(QStringLiteral("devices.dat"), bytes));
    Loaded l;
    load(home, l);
    QVERIFY(!l.result.fileValid);
    QVERIFY(l.messages.messages.isEmpty());
    QCOMPARE(l.devices, Tables::defaultDevices(home.path()));
    QCOMPARE(l.objects, Tables::defaultObjects(home.path()));
    QCOMPARE(l.objects[1].Name.text(), QStringLiteral("Самостоятельные устройства"));
    QCOMPARE(l.objects[0].Name.text(), QStringLiteral("Default"));
    QCOMPARE(l.devices[0].WavPathTempMin.text(), alarmSound(home.path()));
}

void TestSettingsFile::deviceRecordSize2700() {
    TempHome home;
    FileLayout layout;
    layout.deviceRecordSize = 2700;
    QVERIFY(home.write(QStringLiteral("devices.dat"), standardFile(home.path(), {}, false, layout).bytes));
    Loaded l;
    load(home, l);
    // One unreadable section gives its own message without an icon, then the closing summary with
    // the error icon. The object section is still found, because the reader looks for its
    // separator instead of counting on where the devices ended.
    QCOMPARE(l.messages.texts(), (QStringList{kDeviceSection, kDamaged}));
    QCOMPARE(l.messages.messages[0].icon, MessageIcon::None);
    QCOMPARE(l.messages.messages[1].icon, MessageIcon::Error);
    // The device table keeps only element 0, the template of a fresh program; the objects are read all the same.
    QCOMPARE(l.devices, Tables::defaultDevices(home.path()));
    QCOMPARE(l.objects.size(), std::size_t(4));
    QCOMPARE(l.objects[2].Name.text(), QStringLiteral("Склад"));
    // Sources that named a device are repaired to the mean; -1 and 0 stay.
    QCOMPARE(l.objects[2].TempSource, qint16(0));
    QCOMPARE(l.objects[2].HumSource, qint16(0));
    QCOMPARE(l.objects[1].TempSource, qint16(-1));
    QCOMPARE(l.objects[3].TempSource, qint16(0));
    QCOMPARE(l.objects[3].HumSource, qint16(-1));
    QVERIFY(l.result.damaged);
}

// Each row gives references for devices 1 to 3 and objects 1 to 3, followed by the same lists as
// the load should leave them. Object indexes are mended to 1, sources to 0, the mean.
void TestSettingsFile::referenceRepairs_data() {
    QTest::addColumn<QList<qint16>>("objectIndex");
    QTest::addColumn<QList<qint16>>("tempSource");
    QTest::addColumn<QList<qint16>>("humSource");
    QTest::addColumn<QList<qint16>>("expectedObjectIndex");
    QTest::addColumn<QList<qint16>>("expectedTempSource");
    QTest::addColumn<QList<qint16>>("expectedHumSource");
    QTest::addColumn<bool>("damaged");
    using L = QList<qint16>;
    // Standard references: devices in objects {2, 2, 3}; temperature sources {-1, 1, 0}, humidity {-1, 2, -1}.
    QTest::newRow("sound") << L{2, 2, 3} << L{-1, 1, 0} << L{-1, 2, -1} << L{2, 2, 3} << L{-1, 1, 0} << L{-1, 2, -1}
                           << false;
    QTest::newRow("object index 9 with objects 0..3")
        << L{2, 2, 9} << L{-1, 1, 0} << L{-1, 2, -1} << L{2, 2, 1} << L{-1, 1, 0} << L{-1, 2, -1} << true;
    // Devices 1 and 2 end up in object 1, so object 2 does not own its sources 1 and 2 and both
    // fall back to 0. Five repairs in all still give one message.
    QTest::newRow("many repairs, one message")
        << L{9, 9, 9} << L{-1, 1, 0} << L{-1, 2, -1} << L{1, 1, 1} << L{-1, 0, 0} << L{-1, 0, -1} << true;
    // Only device 1 changes hands, so object 2 loses its temperature source 1 but keeps humidity
    // source 2, whose device is still its own.
    QTest::newRow("object index 0") << L{0, 2, 3} << L{-1, 1, 0} << L{-1, 2, -1} << L{1, 2, 3} << L{-1, 0, 0}
                                    << L{-1, 2, -1} << true;
    QTest::newRow("negative object index")
        << L{2, 2, -4} << L{-1, 1, 0} << L{-1, 2, -1} << L{2, 2, 1} << L{-1, 1, 0} << L{-1, 2, -1} << true;
    QTest::newRow("temperature source of another object's device")
        << L{2, 2, 3} << L{-1, 1, 2} << L{-1, 2, -1} << L{2, 2, 3} << L{-1, 1, 0} << L{-1, 2, -1} << true;
    QTest::newRow("humidity source past the last device")
        << L{2, 2, 3} << L{-1, 1, 0} << L{-1, 4, -1} << L{2, 2, 3} << L{-1, 1, 0} << L{-1, 0, -1} << true;
    QTest::newRow("-1 and 0 are never repaired")
        << L{2, 2, 3} << L{0, -1, 0} << L{-1, 0, 0} << L{2, 2, 3} << L{0, -1, 0} << L{-1, 0, 0} << false;
    QTest::newRow("source below -1") << L{2, 2, 3} << L{-1, 1, -7} << L{-1, 2, -1} << L{2, 2, 3} << L{-1, 1, 0}
                                     << L{-1, 2, -1} << true;
}

void TestSettingsFile::referenceRepairs() {
    QFETCH(QList<qint16>, objectIndex);
    QFETCH(QList<qint16>, tempSource);
    QFETCH(QList<qint16>, humSource);
    QFETCH(QList<qint16>, expectedObjectIndex);
    QFETCH(QList<qint16>, expectedTempSource);
    QFETCH(QList<qint16>, expectedHumSource);
    QFETCH(bool, damaged);
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"),
                       standardFile(home.path(), {objectIndex, tempSource, humSource}).bytes));
    Loaded l;
    load(home, l);
    QList<qint16> gotObjectIndex, gotTempSource, gotHumSource;
    // Element 0 of both tables is the template and is skipped, so position 0 of each list stands
    // for device 1 or object 1.
    for (int i = 1; i <= 3; ++i) {
        gotObjectIndex.append(l.devices[std::size_t(i)].ObjectIndex);
        gotTempSource.append(l.objects[std::size_t(i)].TempSource);
        gotHumSource.append(l.objects[std::size_t(i)].HumSource);
    }
    QCOMPARE(gotObjectIndex, expectedObjectIndex);
    QCOMPARE(gotTempSource, expectedTempSource);
    QCOMPARE(gotHumSource, expectedHumSource);
    QCOMPARE(l.result.damaged, damaged);
    if (damaged) {
        QCOMPARE(l.messages.texts(), QStringList{kDamaged});
        QCOMPARE(l.messages.messages[0].icon, MessageIcon::Error);
    } else {
        QVERIFY(l.messages.messages.isEmpty());
    }
}

void TestSettingsFile::trayChoice_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("expected");
    // Defaults: no devices (N = 0), objects 0..1 (M = 1).
    QTest::newRow("object within M") << 0 << 1 << 1;
    QTest::newRow("object past M") << 0 << 2 << 0;
    QTest::newRow("device past N") << 1 << 1 << 0;
    QTest::newRow("none") << 1 << 0 << 0;
    QTest::newRow("negative") << 0 << -3 << 0;
    // Only types 0 and 1 are checked against a table; a number of another type passes unchanged
    // even though 5 fits neither table.
    QTest::newRow("unknown type left alone") << 2 << 5 << 5;
}

void TestSettingsFile::trayChoice() {
    QFETCH(int, type);
    QFETCH(int, num);
    QFETCH(int, expected);
    TempHome home;
    // Set up by hand rather than through load(), which would overwrite the tray choice with the
    // defaults. No file is written either, so this also shows that the choice is checked when the
    // tables come from the defaults.
    Options options = Options::defaults(home.path());
    options.TrayIconObjectType = qint16(type);
    options.TrayIconObjectNum = qint16(num);
    DeviceTable devices;
    ObjectTable objects;
    RecordingMessages messages;
    LoadDeviceSettings(home.path(), devices, objects, options, messages);
    QCOMPARE(int(options.TrayIconObjectNum), expected);
    QCOMPARE(int(options.TrayIconObjectType), type);
}

// The counts include element 0, and a table of 1 device or 2 objects is the smallest a load
// leaves. The messages follow one pattern: if both sections are unreadable, two section messages
// and no summary; if one is, its message and the summary; if only records inside a good object
// section are missing, the summary alone.
void TestSettingsFile::damagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("devices"); // -1: any number
    QTest::addColumn<int>("objects");
    QTest::addColumn<QStringList>("messages");

    TempHome scratch;
    const StandardFile file = standardFile(scratch.path());
    const QByteArray& good = file.bytes;
    const FileMap& map = file.map;
    // A section header is ten bytes of name, the last index at offset 10 and the record size at
    // offset 12, two bytes each.
    const int lastIndexAt = map.deviceHeaderAt + 10;
    const int objectLastIndexAt = map.objectHeaderAt + 10;

    QTest::newRow("cut after the version") << good.left(72) << 1 << 2 << QStringList{kDeviceSection, kObjectSection};
    QTest::newRow("cut inside the device header")
        << good.left(map.deviceHeaderAt + 6) << 1 << 2 << QStringList{kDeviceSection, kObjectSection};
    QTest::newRow("cut inside the template device")
        << good.left(map.devicesAt + 100) << 1 << 2 << QStringList{kObjectSection, kDamaged};
    // Element 2 starts at devicesAt + 2 * 2702 and has only 10 bytes left, so the template and
    // device 1 are kept. With the file at its end there is no object section to find.
    QTest::newRow("cut inside device 2") << good.left(map.devicesAt + 2 * 2702 + 10) << 2 << 2
                                         << QStringList{kObjectSection, kDamaged};
    QTest::newRow("cut inside the object header")
        << good.left(map.objectHeaderAt + 13) << 4 << 2 << QStringList{kObjectSection, kDamaged};
    // Objects 0 and 1 are whole and stay; object 2 is dropped entirely rather than kept half
    // filled. The header was good, so no section message is due.
    QTest::newRow("cut inside object 2") << good.left(map.objectAt[2] + 500) << 4 << 2 << QStringList{kDamaged};
    QTest::newRow("cut inside the Devices block of object 2")
        << good.left(map.objectAt[2] + 1096 + 5) << 4 << 2 << QStringList{kDamaged};
    QTest::newRow("cut before the end mark") << good.left(map.endAt) << 4 << 4 << QStringList{};
    {
        // The separator search starts at the last byte read, so a CR that ends the version field still counts.
        QByteArray b = good;
        // Taking out byte 72, the first of the separator, and writing CR over byte 71 moves the
        // separator one byte back. Everything after it shifts too, so the reader has to go by the
        // separator found and not by fixed offsets.
        b.remove(72, 1);
        b[71] = '\r';
        QTest::newRow("separator starting at the last byte read") << b << 4 << 4 << QStringList{};
    }
    // The section name is replaced by one of the same length, so later offsets hold. The shorter
    // end mark does no harm because nothing follows it.
    QTest::newRow("end mark and section names ignored")
        << QByteArray(good).replace("DS1820    ", "xxxxxxxxxx").replace("\r\nEnd\r\n", "\r\nFin") << 4 << 4
        << QStringList{};
    // A huge last index reads only what the file holds: here the devices and what follows them, as devices.
    QTest::newRow("huge device last index")
        << patched16(good, lastIndexAt, 32767) << int((good.size() - map.devicesAt) / 2702) << 2
        << QStringList{kObjectSection, kDamaged};
    QTest::newRow("huge object last index")
        << patched16(good, objectLastIndexAt, 32767) << 4 << 4 << QStringList{kDamaged};
    QTest::newRow("negative device last index")
        << patched16(good, lastIndexAt, -1) << 1 << 4 << QStringList{kDeviceSection, kDamaged};
    QTest::newRow("negative object last index")
        << patched16(good, objectLastIndexAt, -2) << 4 << 2 << QStringList{kObjectSection, kDamaged};
    QTest::newRow("object record size 1102")
        << patched16(good, objectLastIndexAt + 2, 1102) << 4 << 2 << QStringList{kObjectSection, kDamaged};
    QTest::newRow("object section without its separator")
        << QByteArray(good).replace(map.objectHeaderAt - 1, 1, "#") << 4 << 2 << QStringList{kObjectSection, kDamaged};
    {
        // A Devices block announcing two billion elements.
        QByteArray b = good;
        // The Devices block starts 1096 bytes into an object record. Bytes 2 to 5 of it become FF
        // FF FF 7F, read as the little-endian count 0x7FFFFFFF = 2147483647. The row expects the
        // load to drop object 2 and what follows, leaving objects 0 and 1.
        const int block = map.objectAt[2] + 1096;
        b[block + 2] = char(0xFF);
        b[block + 3] = char(0xFF);
        b[block + 4] = char(0xFF);
        b[block + 5] = char(0x7F);
        QTest::newRow("huge Devices block") << b << 4 << 2 << QStringList{kDamaged};
    }
    {
        // Garbage after a good magic, with no section separator in it.
        QRandomGenerator random(1234);
        QByteArray b = good.left(72);
        for (int i = 0; i < 6000; ++i) {
            const char c = char(random.bounded(256));
            // A chance '|' could complete a separator and change the messages expected, so it is
            // replaced. The fixed seed makes the bytes the same in every run.
            b.append(c == '|' ? 'x' : c);
        }
        QTest::newRow("garbage after the magic") << b << 1 << 2 << QStringList{kDeviceSection, kObjectSection};
    }
    {
        // Good section headers over garbage records: any outcome, as long as it is safe.
        QRandomGenerator random(99);
        QByteArray b = good;
        // Left untouched are the 17 bytes from objectHeaderAt - 3 to objectHeaderAt + 13, the
        // separator and the header of the objects. Both sections are thus entered and their
        // records filled with noise.
        for (int i = map.devicesAt; i < map.endAt; ++i) {
            if (i < map.objectHeaderAt - 3 || i >= map.objectHeaderAt + 14)
                b[i] = char(random.bounded(256));
        }
        QTest::newRow("garbage records") << b << -1 << -1 << QStringList{};
    }
}

void TestSettingsFile::damagedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, devices);
    QFETCH(int, objects);
    QFETCH(QStringList, messages);
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"), bytes));
    Loaded l;
    load(home, l);
    // -1 marks the row whose exact outcome is not fixed; for it only the bounds, the references
    // and the place of the summary are checked.
    if (devices >= 0) {
        QCOMPARE(int(l.devices.size()), devices);
        QCOMPARE(int(l.objects.size()), objects);
        QCOMPARE(l.messages.texts(), messages);
    }
    // Never more records than the file can hold, apart from the two objects every table has.
    QVERIFY(qsizetype(l.devices.size()) <= 1 + bytes.size() / 2702);
    QVERIFY(qsizetype(l.objects.size()) <= 2 + bytes.size() / 1108);
    verifyReferencesSound(l.devices, l.objects);
    // The damage message, when shown, is shown once and last.
    QVERIFY(l.messages.texts().count(kDamaged) <= 1);
    if (l.messages.texts().contains(kDamaged))
        QCOMPARE(l.messages.texts().last(), kDamaged);
}

void TestSettingsFile::unreadFileKeptBeforeSave_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("kept");

    TempHome scratch;
    const StandardFile file = standardFile(scratch.path());
    const QByteArray& good = file.bytes;
    QByteArray flipped = good;
    flipped[3] = char(flipped[3] ^ 0x01);
    QTest::newRow("one flipped byte in the magic") << true << flipped << true;
    QTest::newRow("not a settings file") << true << QByteArray("[Options]\r\nPort=1\r\n") << true;
    QTest::newRow("device record size 2700") << true << patched16(good, file.map.deviceHeaderAt + 12, 2700) << true;
    QTest::newRow("object record size 1102") << true << patched16(good, file.map.objectHeaderAt + 12, 1102) << true;
    QTest::newRow("cut inside device 2") << true << good.left(file.map.devicesAt + 2 * 2702 + 10) << true;
    QTest::newRow("cut inside object 2") << true << good.left(file.map.objectAt[2] + 500) << true;
    // Nothing is lost by these: there is nothing to keep.
    QTest::newRow("whole file") << true << good << false;
    QTest::newRow("cut before the end mark") << true << good.left(file.map.endAt) << false;
    QTest::newRow("missing") << false << QByteArray() << false;
    QTest::newRow("empty") << true << QByteArray() << false;
}

void TestSettingsFile::unreadFileKeptBeforeSave() {
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, kept);
    TempHome home;
    if (present)
        QVERIFY(home.write(QStringLiteral("devices.dat"), bytes));
    Loaded l;
    load(home, l);
    // The save comes after the load has made its copy and replaces devices.dat with the tables
    // that were read. The original bytes then exist only in the copy.
    QVERIFY(SaveDeviceSettings(home.path(), l.devices, l.objects));
    QStringList expected{QStringLiteral("devices.dat")};
    if (kept)
        expected << QStringLiteral("devices.dat.damaged");
    QCOMPARE(QDir(home.path()).entryList(QDir::Files, QDir::Name), expected);
    if (kept) {
        // The copy is the file as it was, whatever the save made of the tables.
        QCOMPARE(home.read(QStringLiteral("devices.dat.damaged")), bytes);
        QCOMPARE(l.result.damagedCopy, home.file(QStringLiteral("devices.dat.damaged")));
        QVERIFY(!l.result.readInFull);
    } else {
        QVERIFY(l.result.damagedCopy.isEmpty());
    }
}

void TestSettingsFile::damagedCopyNumbered() {
    TempHome home;
    const StandardFile file = standardFile(home.path());
    const QByteArray first = file.bytes.left(file.map.objectAt[2] + 500);
    const QByteArray second = file.bytes.left(file.map.objectAt[3] + 20);
    // A program run in small: put the bytes in place, load, save, and return the name of the copy.
    // Each call writes devices.dat anew because the save before it has replaced the damaged file.
    const auto loadAndSave = [&home](const QByteArray& bytes) {
        home.write(QStringLiteral("devices.dat"), bytes);
        Loaded l;
        load(home, l);
        SaveDeviceSettings(home.path(), l.devices, l.objects);
        return l.result.damagedCopy;
    };
    // The three calls expect .damaged, .damaged.1 and .damaged.1 again. For the last one a match
    // with the first copy alone would not do: the bytes have to be compared with the numbered copy
    // as well.
    QCOMPARE(loadAndSave(first), home.file(QStringLiteral("devices.dat.damaged")));
    // An older copy is never overwritten: another damaged file goes beside it under the next number.
    QCOMPARE(loadAndSave(second), home.file(QStringLiteral("devices.dat.damaged.1")));
    // The same damaged file again (a run that never saved) adds no copy; the one there is named.
    QCOMPARE(loadAndSave(second), home.file(QStringLiteral("devices.dat.damaged.1")));
    QCOMPARE(QDir(home.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("devices.dat"), QStringLiteral("devices.dat.damaged"),
                          QStringLiteral("devices.dat.damaged.1")}));
    QCOMPARE(home.read(QStringLiteral("devices.dat.damaged")), first);
    QCOMPARE(home.read(QStringLiteral("devices.dat.damaged.1")), second);
}

void TestSettingsFile::unreadDeviceTemplateIsDefault_data() {
    QTest::addColumn<QByteArray>("bytes");
    TempHome scratch;
    const StandardFile file = standardFile(scratch.path());
    QTest::newRow("device record size 2700") << patched16(file.bytes, file.map.deviceHeaderAt + 12, 2700);
    QTest::newRow("cut inside the template device") << file.bytes.left(file.map.devicesAt + 100);
    QTest::newRow("device section without its separator")
        << QByteArray(file.bytes).replace(file.map.deviceHeaderAt - 1, 1, "#");
}

void TestSettingsFile::unreadDeviceTemplateIsDefault() {
    QFETCH(QByteArray, bytes);
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"), bytes));
    Loaded l;
    load(home, l);
    // Every device found later is a copy of element 0: it must be the template, not an all-zero record that
    // would be disabled, with limits 0..0 and outputs switched off on alarm.
    QCOMPARE(l.devices.size(), std::size_t(1));
    QCOMPARE(l.devices[0], DeviceRecord::makeTemplate(home.path()));
    QVERIFY(l.devices[0].Enabled);
    QCOMPARE(l.devices[0].TempMax, 125.0f);
    QCOMPARE(l.devices[0].LptAction, (std::array<quint8, 4>{2, 2, 2, 2}));
}

// templateRead tells whether object 0 came from the file. It did if the cut lies in object 1, or
// if the last index 0 announces the template and nothing else; object 1 has to be rebuilt in all
// four rows.
void TestSettingsFile::builtInObjectRebuilt_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("templateRead");
    TempHome scratch;
    const StandardFile file = standardFile(scratch.path());
    const QByteArray& good = file.bytes;
    QTest::newRow("object record size 1102") << patched16(good, file.map.objectHeaderAt + 12, 1102) << false;
    QTest::newRow("cut before the object section") << good.left(file.map.objectHeaderAt - 3) << false;
    QTest::newRow("cut inside object 1") << good.left(file.map.objectAt[1] + 40) << true;
    QTest::newRow("object last index 0") << patched16(good, file.map.objectHeaderAt + 10, 0) << true;
}

void TestSettingsFile::builtInObjectRebuilt() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, templateRead);
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"), bytes));
    Loaded l;
    load(home, l);
    const ObjectTable defaults = Tables::defaultObjects(home.path());
    QCOMPARE(l.objects.size(), std::size_t(2));
    QCOMPARE(l.objects[1], defaults[1]);
    QCOMPARE(l.objects[1].Name.text(), QStringLiteral("Самостоятельные устройства"));
    // An object 0 read from the file may differ from the default in other fields, so in that case
    // only its name is checked.
    if (!templateRead)
        QCOMPARE(l.objects[0], defaults[0]);
    QCOMPARE(l.objects[0].Name.text(), QStringLiteral("Default"));
    // The devices of the objects that were lost go to the stand-alone devices, which now exist.
    for (std::size_t d = 1; d < l.devices.size(); ++d)
        QCOMPARE(l.devices[d].ObjectIndex, qint16(1));

    // What was saved loads cleanly: the damage is reported once, not at every start.
    QVERIFY(SaveDeviceSettings(home.path(), l.devices, l.objects));
    Loaded again;
    load(home, again);
    QVERIFY(again.messages.messages.isEmpty());
    QVERIFY(!again.result.damaged);
    QCOMPARE(again.objects.size(), std::size_t(2));
    QCOMPARE(again.devices.size(), l.devices.size());
}

void TestSettingsFile::randomDamageIsSafe() {
    // Many damaged variants of one file, aimed at the counts and sizes the reader trusts least.
    TempHome home;
    const StandardFile file = standardFile(home.path());
    QList<int> structural{file.map.deviceHeaderAt + 10, file.map.deviceHeaderAt + 12, file.map.objectHeaderAt + 10,
                          file.map.objectHeaderAt + 12};
    // Offsets 1098 and 1100 are the low and high halves of the element count in a Devices block,
    // so a 16-bit patch of the high half is enough to make the count huge.
    for (int at : file.map.objectAt)
        structural << at + 1096 << at + 1098 << at + 1100;
    QRandomGenerator random(2024);
    for (int round = 0; round < 300; ++round) {
        QByteArray b = file.bytes;
        // 0 patches one count or size, 1 scatters up to eight random bytes (positions may repeat),
        // 2 does both.
        const int kind = random.bounded(3);
        if (kind == 0 || kind == 2) {
            const int at = structural[random.bounded(int(structural.size()))];
            b = patched16(b, at, qint16(random.bounded(65536) - 32768));
        }
        if (kind == 1 || kind == 2) {
            for (int i = 0; i < 8; ++i)
                b[random.bounded(int(b.size()))] = char(random.bounded(256));
        }
        if (random.bounded(2) == 0)
            b.truncate(random.bounded(int(b.size())));
        QVERIFY(home.write(QStringLiteral("devices.dat"), b));
        Loaded l;
        load(home, l);
        QVERIFY2(qsizetype(l.devices.size()) <= 1 + b.size() / 2702, qPrintable(QString::number(round)));
        QVERIFY2(qsizetype(l.objects.size()) <= 2 + b.size() / 1108, qPrintable(QString::number(round)));
        verifyReferencesSound(l.devices, l.objects);
        // A failure inside verifyReferencesSound returns only to this point. Without this check
        // the loop would run on, and the message could not say which round broke.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(l.messages.texts().count(kDamaged) <= 1);
    }
}

void TestSettingsFile::lptRestingStates_data() {
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("driverWorks");
    QTest::newRow("file, driver works") << true << true;
    QTest::newRow("file, driver fails") << true << false;
    QTest::newRow("no file") << false << true;
}

void TestSettingsFile::lptRestingStates() {
    QFETCH(bool, fileThere);
    QFETCH(bool, driverWorks);
    TempHome home;
    if (fileThere) {
        References refs;
        // Device 3 refers to object 9 and ends in object 1, which gives the check on lpt.seen
        // something to tell repaired tables from raw ones.
        refs.objectIndex = {2, 2, 9}; // repaired before the outputs are set
        QVERIFY(home.write(QStringLiteral("devices.dat"), standardFile(home.path(), refs).bytes));
    }
    FakeLpt lpt;
    lpt.succeed = driverWorks;
    Loaded l;
    load(home, l, &lpt);
    // Reset comes before apply, and both happen exactly once, even without a file, when the tables
    // are the defaults.
    QCOMPARE(lpt.calls, (QStringList{QStringLiteral("reset"), QStringLiteral("apply")}));
    // The outputs are set from the tables as loaded: checked and with run-time values cleared.
    QCOMPARE(lpt.seen, l.devices);
    if (fileThere) {
        QCOMPARE(lpt.seen[3].ObjectIndex, qint16(1));
        QCOMPARE(lpt.seen[1].Temperature, -500.0f);
    }
    // The damage summary comes before the driver warning, so kDamaged is the last message only
    // when the driver works or none is passed.
    QStringList expected;
    if (fileThere)
        expected << kDamaged;
    if (!driverWorks)
        expected << kLpt;
    QCOMPARE(l.messages.texts(), expected);
    QCOMPARE(l.result.lptFailed, !driverWorks);
    if (!driverWorks)
        QCOMPARE(l.messages.messages.last().icon, MessageIcon::Warning);
}

void TestSettingsFile::failedSaveKeepsOldFile_data() {
    QTest::addColumn<int>("extraDevices");
    // A small file stays in the write buffer until the end; a large one goes to the disk while it is written.
    QTest::newRow("failure while flushing") << 1;
    QTest::newRow("failure while writing") << 5;
}

void TestSettingsFile::failedSaveKeepsOldFile() {
    QFETCH(int, extraDevices);
    TempHome home;
    DeviceTable devices = Tables::defaultDevices(home.path());
    ObjectTable objects = Tables::defaultObjects(home.path());
    QVERIFY(SaveDeviceSettings(home.path(), devices, objects));
    const QByteArray before = home.read(QStringLiteral("devices.dat"));
    // The old file has to exceed the limit set below: the new one is longer still, so its save is
    // sure to hit the limit, and an old file cut to 4096 bytes would be noticed.
    QVERIFY(before.size() > 4096);

    for (int i = 0; i < extraDevices; ++i)
        devices.push_back(devices[0]);
    {
        // Writes past 4 KiB fail, as on a full disk: the save stops in the middle of the new file.
        FileSizeLimit limit(4096);
        // Without the limit in force the save would go through and no failure would be tested, so
        // that is checked first. The limit ends with this block, which the later successful save
        // relies on.
        QVERIFY(limit.active());
        QVERIFY(!SaveDeviceSettings(home.path(), devices, objects));
    }
    QCOMPARE(home.read(QStringLiteral("devices.dat")), before);
    // No half-written temporary file is left behind.
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("devices.dat")});
    // And once the disk has room again, the save goes through.
    QVERIFY(SaveDeviceSettings(home.path(), devices, objects));
    Loaded l;
    load(home, l);
    QCOMPARE(l.devices.size(), std::size_t(1 + extraDevices));
}

void TestSettingsFile::fileNameWithoutRegardToCase() {
    TempHome home;
    // On a file system that tells case apart, opening devices.dat by its exact name would not find
    // this file, so the load has to match the name without regard to case.
    QVERIFY(home.write(QStringLiteral("DEVICES.DAT"), standardFile(home.path()).bytes));
    Loaded l;
    load(home, l);
    QVERIFY(l.result.fileValid);
    QCOMPARE(l.devices.size(), std::size_t(4));
    // Saving replaces that file rather than adding a second one beside it.
    QVERIFY(SaveDeviceSettings(home.path(), l.devices, l.objects));
    // One entry under the old spelling: the save writes to the name found in the folder and not to
    // its own.
    QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("DEVICES.DAT")});
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
