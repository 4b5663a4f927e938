#include "DeviceSettingsFile.h"
#include "FileSizeLimit.h"
#include "OldSettingsFixtures.h"
#include "Options.h"
#include "RecordingMessages.h"
#include "SettingsConverter.h"
#include "SettingsFixtures.h"
#include "Tables.h"
#include "TempHome.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

using namespace Fixture;
using namespace OldFixture;
using Source = SettingsConverter::Result::Source;

namespace {

const QString kDeviceSection = QStringLiteral(
    "Файл настроек устройств поврежден или имеет другой формат. Чтение данных об устройствах невозможно");
const QString kObjectSection =
    QStringLiteral("Файл настроек устройств поврежден или имеет другой формат. Чтение данных об объектах невозможно");

// What the file says, as stored: no repairs, no resets.
struct Parsed {
    DeviceTable devices;
    ObjectTable objects;
    DeviceSettingsFile::Contents contents;
    RecordingMessages messages;
};

void parse(const QByteArray& bytes, Parsed& p) {
    p.contents = DeviceSettingsFile::parse(bytes, p.devices, p.objects, p.messages);
}

QStringList filesIn(const TempHome& home) {
    return QDir(home.path()).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestConverter : public QObject {
    Q_OBJECT
private slots:
    void obsoleteVersionOption_data();
    void obsoleteVersionOption();
    void devicesDat2698_data();
    void devicesDat2698();
    void devicesDat1150();
    void devicesDatLeftAlone_data();
    void devicesDatLeftAlone();
    void oldFileWithBadSection_data();
    void oldFileWithBadSection();
    void ds1820Pair();
    void ds1820TemplateOnly();
    void ds1820NotConverted_data();
    void ds1820NotConverted();
    void ds1820OddLength();
    void partlyReadPairFileKept_data();
    void partlyReadPairFileKept();
    void namesWithoutRegardToCase();
    void secondStartConvertsNothing_data();
    void secondStartConvertsNothing();
    void randomDamageIsSafe();
    void failedSaveKeepsOldFiles_data();
    void failedSaveKeepsOldFiles();
};

void TestConverter::obsoleteVersionOption_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("remains");
    QTest::newRow("with a text") << true << "2.11.4" << false;
    QTest::newRow("empty") << true << "" << true;
    QTest::newRow("absent") << false << "" << false;
}

void TestConverter::obsoleteVersionOption() {
    QFETCH(bool, present);
    QFETCH(QString, value);
    QFETCH(bool, remains);
    TempHome home;
    if (present)
        home.store.setValue(QStringLiteral("Options"), QStringLiteral("Version"), value);
    home.store.setValue(QStringLiteral("Options"), QStringLiteral("Port"), QStringLiteral("3"));
    RecordingMessages messages;
    const auto result = SettingsConverter::convertOldSettings(home.path(), home.store, messages);
    QCOMPARE(result.source, Source::None);
    QCOMPARE(home.store.value(QStringLiteral("Options"), QStringLiteral("Version")).has_value(), remains);
    QCOMPARE(home.store.value(QStringLiteral("Options"), QStringLiteral("Port")), QStringLiteral("3"));
    QVERIFY(filesIn(home).isEmpty());
}

void TestConverter::devicesDat2698_data() {
    QTest::addColumn<QString>("version");
    QTest::newRow("2.12.4") << "2.12.4";
    QTest::newRow("2.13.4") << "2.13.4";
}

void TestConverter::devicesDat2698() {
    QFETCH(QString, version);
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"), oldDevicesDat(home.path(), version, 3)));
    RecordingMessages messages;
    const auto result = SettingsConverter::convertOldSettings(home.path(), home.store, messages);
    QCOMPARE(result.source, Source::DevicesDat);
    QCOMPARE(result.oldVersion, version);
    QVERIFY(result.saved);
    QVERIFY(result.backup.isEmpty());
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(filesIn(home), QStringList{QStringLiteral("devices.dat")});

    // Four device records of 2702 bytes under a current header.
    const QByteArray bytes = home.read(QStringLiteral("devices.dat"));
    QCOMPARE(bytes.mid(42, 30), QByteArray("2.15.6").leftJustified(30, ' '));
    QCOMPARE(bytes.mid(75, 14), QByteArray("DS1820    \x03\x00\x8e\x0a", 14));
    Parsed p;
    parse(bytes, p);
    QVERIFY(p.messages.messages.isEmpty());
    QCOMPARE(p.devices.size(), std::size_t(4));
    for (int i = 0; i <= 3; ++i) {
        const DeviceRecord& d = p.devices[std::size_t(i)];
        QVERIFY2(d == expected2698(oldDevice(i)), qPrintable(QStringLiteral("device %1").arg(i)));
        QVERIFY(!d.ShowOnGraph);
        QCOMPARE(d.LptAction, (std::array<quint8, 4>{2, 2, 2, 2}));
    }
    // The objects are taken over as stored.
    QCOMPARE(p.objects.size(), std::size_t(4));
    QCOMPARE(p.objects[2].Name.text(), QStringLiteral("Склад"));
    QCOMPARE(p.objects[2].Spare1, qint16(-77));
    QCOMPARE(p.objects[2].Temperature, 5.0f);
    QCOMPARE(p.objects[2].Devices, (QList<qint16>{0, 1, 2}));
    QCOMPARE(p.objects[3].Devices, (QList<qint16>{0, 3}));
}

void TestConverter::devicesDat1150() {
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"), oldDevicesDat(home.path(), QStringLiteral("2.11.4"), 3)));
    RecordingMessages messages;
    const auto result = SettingsConverter::convertFiles(home.path(), messages);
    QCOMPARE(result.source, Source::DevicesDat);
    QVERIFY(result.saved);
    QVERIFY(messages.messages.isEmpty());
    Parsed p;
    parse(home.read(QStringLiteral("devices.dat")), p);
    QCOMPARE(p.contents.version, QStringLiteral("2.15.6"));
    QCOMPARE(p.devices.size(), std::size_t(4));
    for (int i = 0; i <= 3; ++i)
        QVERIFY2(p.devices[std::size_t(i)] == expected1150(oldDevice(i)), qPrintable(QString::number(i)));
    // No program paths in that layout: they are empty, never set.
    QCOMPARE(p.devices[1].ProgPathTempMin.raw, (std::array<char, 255>{}));
    QCOMPARE(p.devices[1].SparePath2.raw, (std::array<char, 255>{}));
    QCOMPARE(p.objects.size(), std::size_t(4));
}

void TestConverter::devicesDatLeftAlone_data() {
    QTest::addColumn<QByteArray>("bytes");
    TempHome scratch;
    QTest::newRow("current version") << oldDevicesDat(scratch.path(), QStringLiteral("2.15.6"), 2);
    QTest::newRow("unknown version") << oldDevicesDat(scratch.path(), QStringLiteral("2.14.0"), 2);
    QTest::newRow("longer version") << oldDevicesDat(scratch.path(), QStringLiteral("2.13.4.1"), 2);
    QTest::newRow("no magic") << QByteArray("Some other file").repeated(20);
}

void TestConverter::devicesDatLeftAlone() {
    QFETCH(QByteArray, bytes);
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"), bytes));
    // An old pair beside a devices.dat is not looked at.
    QVERIFY(home.write(QStringLiteral("ds1820.dat"), ds1820Dat(3)));
    QVERIFY(home.write(QStringLiteral("objects.dat"), objectsDat(3)));
    RecordingMessages messages;
    const auto result = SettingsConverter::convertFiles(home.path(), messages);
    QCOMPARE(result.source, Source::None);
    QVERIFY(!result.saved);
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(home.read(QStringLiteral("devices.dat")), bytes);
    QCOMPARE(filesIn(home),
             (QStringList{QStringLiteral("devices.dat"), QStringLiteral("ds1820.dat"), QStringLiteral("objects.dat")}));
}

void TestConverter::oldFileWithBadSection_data() {
    QTest::addColumn<int>("deviceRecordSize");
    QTest::addColumn<int>("objectRecordSize");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("objects");
    QTest::newRow("device record size 2702") << 2702 << 1110 << QStringList{kDeviceSection} << 1 << 4;
    QTest::newRow("object record size 1102") << 2698 << 1102 << QStringList{kObjectSection} << 4 << 2;
}

void TestConverter::oldFileWithBadSection() {
    QFETCH(int, deviceRecordSize);
    QFETCH(int, objectRecordSize);
    QFETCH(QStringList, messages);
    QFETCH(int, devices);
    QFETCH(int, objects);
    TempHome home;
    FileLayout layout;
    layout.objectRecordSize = objectRecordSize;
    layout.deviceRecordSize = deviceRecordSize; // the records stay 2698 bytes long
    QList<QByteArray> records;
    for (int i = 0; i <= 3; ++i)
        records.append(device2698(oldDevice(i)));
    layout.version = QStringLiteral("2.13.4");
    const QByteArray old = settingsFile(records, currentObjects(home.path()), layout);
    QVERIFY(home.write(QStringLiteral("devices.dat"), old));
    RecordingMessages recorded;
    const auto result = SettingsConverter::convertFiles(home.path(), recorded);
    QCOMPARE(recorded.texts(), messages);
    QCOMPARE(recorded.messages[0].icon, MessageIcon::None);
    // The file is still rewritten in the current format, the table concerned as a fresh program has it.
    QVERIFY(result.saved);
    Parsed p;
    parse(home.read(QStringLiteral("devices.dat")), p);
    QCOMPARE(p.contents.version, QStringLiteral("2.15.6"));
    QCOMPARE(int(p.devices.size()), devices);
    QCOMPARE(int(p.objects.size()), objects);
    if (devices == 1)
        QCOMPARE(p.devices[0], DeviceRecord::makeTemplate(home.path()));
    else
        QCOMPARE(p.objects[1].Name.text(), QStringLiteral("Самостоятельные устройства"));
    // What could not be read is kept aside, untouched.
    QCOMPARE(result.backup, QDir::toNativeSeparators(home.file(QStringLiteral("devices.dat.2.13.4.bak"))));
    QCOMPARE(home.read(QStringLiteral("devices.dat.2.13.4.bak")), old);
}

void TestConverter::ds1820Pair() {
    TempHome home;
    const QByteArray devices = ds1820Dat(3);
    QCOMPARE(devices.size(), 3360);
    QVERIFY(home.write(QStringLiteral("ds1820.dat"), devices));
    QVERIFY(home.write(QStringLiteral("objects.dat"), objectsDat(3)));
    RecordingMessages messages;
    const auto result = SettingsConverter::convertOldSettings(home.path(), home.store, messages);
    QCOMPARE(result.source, Source::Ds1820Pair);
    QVERIFY(result.saved);
    QCOMPARE(result.removed.size(), 2);
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(filesIn(home), QStringList{QStringLiteral("devices.dat")});

    Parsed p;
    parse(home.read(QStringLiteral("devices.dat")), p);
    QCOMPARE(p.devices.size(), std::size_t(3));
    for (int i = 0; i <= 2; ++i)
        QVERIFY2(p.devices[std::size_t(i)] == namedFields(oldDevice(i)),
                 qPrintable(QStringLiteral("device %1").arg(i)));
    // Whole degrees became float32 values; the program limits were not in that layout and stay zero.
    QCOMPARE(p.devices[1].TempMin, -11.0f);
    QCOMPARE(p.devices[1].ProgTempMax, 0.0f);
    QCOMPARE(p.objects.size(), std::size_t(3));
    for (int i = 0; i <= 2; ++i)
        QVERIFY2(p.objects[std::size_t(i)] == expected1102(i), qPrintable(QStringLiteral("object %1").arg(i)));

    // The program loads the result without a word.
    DeviceTable loadedDevices;
    ObjectTable loadedObjects;
    Options options = Options::defaults(home.path());
    RecordingMessages loadMessages;
    LoadDeviceSettings(home.path(), loadedDevices, loadedObjects, options, loadMessages);
    QVERIFY(loadMessages.messages.isEmpty());
    QCOMPARE(loadedDevices.size(), std::size_t(3));
}

void TestConverter::ds1820TemplateOnly() {
    TempHome home;
    QVERIFY(home.write(QStringLiteral("ds1820.dat"), ds1820Dat(1)));
    QVERIFY(home.write(QStringLiteral("objects.dat"), objectsDat(3)));
    RecordingMessages messages;
    const auto result = SettingsConverter::convertFiles(home.path(), messages);
    QVERIFY(result.saved);
    Parsed p;
    parse(home.read(QStringLiteral("devices.dat")), p);
    // No device converted: the device table is a fresh one; the objects are converted all the same.
    QCOMPARE(p.devices, Tables::defaultDevices(home.path()));
    QCOMPARE(p.objects.size(), std::size_t(3));
    QCOMPARE(p.objects[2].Name.text(), QStringLiteral("Склад"));
    QCOMPARE(filesIn(home), QStringList{QStringLiteral("devices.dat")});
}

void TestConverter::ds1820NotConverted_data() {
    QTest::addColumn<QByteArray>("ds1820");
    QTest::addColumn<bool>("objectsThere");
    QTest::addColumn<QByteArray>("objects");
    QTest::newRow("no objects.dat") << ds1820Dat(3) << false << QByteArray();
    QTest::newRow("empty objects.dat") << ds1820Dat(3) << true << QByteArray();
    QTest::newRow("empty ds1820.dat") << QByteArray() << true << objectsDat(3);
    QTest::newRow("length of no known layout") << ds1820Dat(3).left(1000) << true << objectsDat(3);
}

void TestConverter::ds1820NotConverted() {
    QFETCH(QByteArray, ds1820);
    QFETCH(bool, objectsThere);
    QFETCH(QByteArray, objects);
    TempHome home;
    QVERIFY(home.write(QStringLiteral("ds1820.dat"), ds1820));
    if (objectsThere)
        QVERIFY(home.write(QStringLiteral("objects.dat"), objects));
    RecordingMessages messages;
    const auto result = SettingsConverter::convertFiles(home.path(), messages);
    QCOMPARE(result.source, Source::None);
    QVERIFY(!result.saved);
    // Nothing was converted, so nothing is deleted.
    QVERIFY(!home.exists(QStringLiteral("devices.dat")));
    QCOMPARE(home.read(QStringLiteral("ds1820.dat")), ds1820);
    QCOMPARE(home.exists(QStringLiteral("objects.dat")), objectsThere);
    QCOMPARE(result.kept.size(), objectsThere ? 2 : 1);
}

void TestConverter::ds1820OddLength() {
    // A length that is a multiple of 1150 but not of 1120: read as records of the current layout.
    TempHome home;
    StoredBytes device = templateDevice(home.path());
    device.text(Dev::Name, 30, QStringLiteral("Нынешний")).i16(Dev::ObjectIndex, 2).i16(Dev::ShowOnGraph, -1);
    QByteArray ds1820 = templateDevice(home.path()).bytes() + device.bytes();
    ds1820.append(QByteArray(5750 - ds1820.size(), '\0'));
    QVERIFY(home.write(QStringLiteral("ds1820.dat"), ds1820));
    const QList<QByteArray> objects = currentObjects(home.path());
    QVERIFY(home.write(QStringLiteral("objects.dat"), objects[0] + objects[1] + objects[2]));

    RecordingMessages messages;
    const auto result = SettingsConverter::convertFiles(home.path(), messages);
    QVERIFY(result.saved);
    Parsed p;
    parse(home.read(QStringLiteral("devices.dat")), p);
    QCOMPARE(p.devices.size(), std::size_t(2));
    QCOMPARE(p.devices[0], DeviceRecord::makeTemplate(home.path()));
    QCOMPARE(p.devices[1].Name.text(), QStringLiteral("Нынешний"));
    QVERIFY(p.devices[1].ShowOnGraph);
    QCOMPARE(p.objects.size(), std::size_t(3));
    QCOMPARE(p.objects[2].Name.text(), QStringLiteral("Склад"));
    QCOMPARE(p.objects[2].Devices, (QList<qint16>{0, 1}));
    QCOMPARE(filesIn(home), QStringList{QStringLiteral("devices.dat")});
}

void TestConverter::partlyReadPairFileKept_data() {
    QTest::addColumn<QByteArray>("ds1820");
    QTest::addColumn<QByteArray>("objects");
    QTest::addColumn<bool>("ds1820Kept");
    QTest::addColumn<bool>("objectsKept");
    QTest::addColumn<int>("objectCount"); // objects in the devices.dat written

    const QByteArray devices = ds1820Dat(3);
    const QByteArray objects = objectsDat(3);
    const qsizetype twoObjects = object1102(0).size() + object1102(1).size();
    QTest::newRow("objects.dat cut inside object 2") << devices << objects.left(twoObjects + 600) << false << true << 2;
    QTest::newRow("objects.dat cut inside object 1")
        << devices << objects.left(object1102(0).size() + 500) << false << true << 2;
    QTest::newRow("bytes after the last object") << devices << objects + QByteArray("tail") << false << true << 3;
    QTest::newRow("zero padding after the last object")
        << devices << objects + QByteArray(40, '\0') << false << false << 3;
    QTest::newRow("whole pair") << devices << objects << false << false << 3;
    {
        // The odd-length path reads 2702-byte records: what is left after the last whole one holds data here.
        TempHome scratch;
        QByteArray odd = templateDevice(scratch.path()).bytes() + templateDevice(scratch.path()).bytes();
        while (odd.size() < 5750)
            odd.append(char(0x41 + odd.size() % 26));
        const QList<QByteArray> current = currentObjects(scratch.path());
        QTest::newRow("odd-length ds1820.dat with data after its records")
            << odd << current[0] + current[1] + current[2] << true << false << 3;
    }
}

void TestConverter::partlyReadPairFileKept() {
    QFETCH(QByteArray, ds1820);
    QFETCH(QByteArray, objects);
    QFETCH(bool, ds1820Kept);
    QFETCH(bool, objectsKept);
    QFETCH(int, objectCount);
    TempHome home;
    QVERIFY(home.write(QStringLiteral("ds1820.dat"), ds1820));
    QVERIFY(home.write(QStringLiteral("objects.dat"), objects));
    RecordingMessages messages;
    const auto result = SettingsConverter::convertFiles(home.path(), messages);
    QCOMPARE(result.source, Source::Ds1820Pair);
    QVERIFY(result.saved);

    // What could be read is converted; a file that was not read whole stays as it was, and the result names it.
    QStringList files{QStringLiteral("devices.dat")};
    QStringList partly;
    if (ds1820Kept) {
        files << QStringLiteral("ds1820.dat");
        QCOMPARE(home.read(QStringLiteral("ds1820.dat")), ds1820);
    }
    if (objectsKept) {
        files << QStringLiteral("objects.dat");
        partly << QDir::toNativeSeparators(home.file(QStringLiteral("objects.dat")));
        QCOMPARE(home.read(QStringLiteral("objects.dat")), objects);
    }
    if (ds1820Kept)
        partly << QDir::toNativeSeparators(home.file(QStringLiteral("ds1820.dat")));
    QCOMPARE(filesIn(home), files);
    QCOMPARE(result.partlyRead, partly);
    QCOMPARE(result.kept, partly);
    QCOMPARE(result.removed.size(), 2 - partly.size());

    Parsed p;
    parse(home.read(QStringLiteral("devices.dat")), p);
    QVERIFY(p.contents.readInFull());
    QCOMPARE(int(p.objects.size()), objectCount);
    QCOMPARE(p.objects[1].Name.text(), expected1102(1).Name.text());
}

void TestConverter::namesWithoutRegardToCase() {
    {
        TempHome home;
        QVERIFY(home.write(QStringLiteral("DS1820.DAT"), ds1820Dat(3)));
        QVERIFY(home.write(QStringLiteral("Objects.Dat"), objectsDat(3)));
        RecordingMessages messages;
        QVERIFY(SettingsConverter::convertFiles(home.path(), messages).saved);
        QCOMPARE(filesIn(home), QStringList{QStringLiteral("devices.dat")});
    }
    {
        TempHome home;
        QVERIFY(home.write(QStringLiteral("Devices.DAT"), oldDevicesDat(home.path(), QStringLiteral("2.13.4"), 3)));
        RecordingMessages messages;
        QVERIFY(SettingsConverter::convertFiles(home.path(), messages).saved);
        // Rewritten in place, not beside.
        QCOMPARE(filesIn(home), QStringList{QStringLiteral("Devices.DAT")});
        Parsed p;
        parse(home.read(QStringLiteral("Devices.DAT")), p);
        QCOMPARE(p.contents.version, QStringLiteral("2.15.6"));
        QCOMPARE(p.devices.size(), std::size_t(4));
    }
}

void TestConverter::secondStartConvertsNothing_data() {
    QTest::addColumn<bool>("pair");
    QTest::newRow("ds1820.dat and objects.dat") << true;
    QTest::newRow("devices.dat 2.13.4") << false;
}

void TestConverter::secondStartConvertsNothing() {
    QFETCH(bool, pair);
    TempHome home;
    if (pair) {
        QVERIFY(home.write(QStringLiteral("ds1820.dat"), ds1820Dat(3)));
        QVERIFY(home.write(QStringLiteral("objects.dat"), objectsDat(3)));
    } else {
        QVERIFY(home.write(QStringLiteral("devices.dat"), oldDevicesDat(home.path(), QStringLiteral("2.13.4"), 3)));
    }
    RecordingMessages messages;
    QVERIFY(SettingsConverter::convertOldSettings(home.path(), home.store, messages).saved);
    const QByteArray converted = home.read(QStringLiteral("devices.dat"));
    const auto again = SettingsConverter::convertOldSettings(home.path(), home.store, messages);
    QCOMPARE(again.source, Source::None);
    QVERIFY(!again.saved);
    QCOMPARE(home.read(QStringLiteral("devices.dat")), converted);
    QVERIFY(messages.messages.isEmpty());
}

void TestConverter::randomDamageIsSafe() {
    // Damaged old files never crash the conversion; whatever it writes is a file the program reads.
    TempHome scratch;
    const QByteArray devicesDat = oldDevicesDat(scratch.path(), QStringLiteral("2.13.4"), 3);
    const QByteArray ds1820 = ds1820Dat(3);
    const QByteArray objects = objectsDat(3);
    QRandomGenerator random(77);
    for (int round = 0; round < 150; ++round) {
        TempHome home;
        auto damage = [&](QByteArray b) {
            for (int i = 0; i < 6; ++i)
                b[random.bounded(int(b.size()))] = char(random.bounded(256));
            // The counts of the Devices blocks and the section headers, where most of the trust lies.
            const int at = random.bounded(int(b.size()) - 2);
            b[at] = char(0xFF);
            b[at + 1] = char(random.bounded(2) ? 0x7F : 0xFF);
            if (random.bounded(2) == 0)
                b.truncate(random.bounded(int(b.size())));
            return b;
        };
        if (round % 2 == 0) {
            QVERIFY(home.write(QStringLiteral("devices.dat"), damage(devicesDat)));
        } else {
            QVERIFY(home.write(QStringLiteral("ds1820.dat"), damage(ds1820)));
            QVERIFY(home.write(QStringLiteral("objects.dat"), damage(objects)));
        }
        RecordingMessages messages;
        const auto result = SettingsConverter::convertFiles(home.path(), messages);
        if (result.saved) {
            Parsed p;
            parse(home.read(QStringLiteral("devices.dat")), p);
            QVERIFY2(p.contents.validMagic && p.messages.messages.isEmpty() && !p.contents.truncated,
                     qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }
}

void TestConverter::failedSaveKeepsOldFiles_data() {
    QTest::addColumn<bool>("pair");
    QTest::newRow("ds1820.dat and objects.dat") << true;
    QTest::newRow("devices.dat 2.13.4") << false;
}

void TestConverter::failedSaveKeepsOldFiles() {
    QFETCH(bool, pair);
    TempHome home;
    QMap<QString, QByteArray> before;
    if (pair) {
        before.insert(QStringLiteral("ds1820.dat"), ds1820Dat(3));
        before.insert(QStringLiteral("objects.dat"), objectsDat(3));
    } else {
        before.insert(QStringLiteral("devices.dat"), oldDevicesDat(home.path(), QStringLiteral("2.13.4"), 3));
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY(home.write(it.key(), it.value()));

    SettingsConverter::Result result;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        RecordingMessages messages;
        result = SettingsConverter::convertFiles(home.path(), messages);
    }
    QVERIFY(!result.saved);
    QCOMPARE(filesIn(home), QStringList(before.keys()));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(home.read(it.key()), it.value());
}

QTEST_GUILESS_MAIN(TestConverter)
#include "tst_converter.moc"
