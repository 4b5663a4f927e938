/*
 * Checks what the user is told when the program loads a devices.dat that it can read only in part
 * or not at all. The data function encodes a small pair of tables and spoils the bytes in two
 * ways, with the unspoiled file as a third row. The test writes those bytes to a temporary home,
 * loads and then saves through AppHost, and reads the event list model. A spoiled file must leave
 * an exact copy and one event line ending with the copy's path; a whole one must leave neither.
 */
#include "AppHost.h"
#include "DeviceSettingsFile.h"
#include "Options.h"
#include "RecordingMessages.h"
#include "Tables.h"
#include "TempHome.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

// The program's load of a devices.dat it cannot read in full: the copy kept beside it is named in the event list.
class TestDamagedLoad : public QObject {
    Q_OBJECT
private slots:
    void copyNamedInEventList_data();
    void copyNamedInEventList();
};

namespace {

QStringList eventLines(QAbstractItemModel& model) {
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row)
        lines << model.index(row, 0).data().toString();
    return lines;
}

} // namespace

void TestDamagedLoad::copyNamedInEventList_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("kept");
    // Two devices and three objects, no parallel-port outputs (the host would set them on the real port).
    TempHome scratch;
    DeviceTable devices = Tables::defaultDevices(scratch.path());
    ObjectTable objects = Tables::defaultObjects(scratch.path());
    objects.push_back(objects[0]);
    objects.back().Name.setText(QStringLiteral("Склад"));
    for (int i = 1; i <= 2; ++i) {
        devices.push_back(devices[0]);
        devices.back().Rom = {0x28, std::int16_t(i), 0, 0, 0, 0, 0, 0, 0};
        // The object pushed above lands at index 2, after the two default objects, so both devices
        // refer to an object that exists.
        devices.back().ObjectIndex = 2;
    }
    const QByteArray good = DeviceSettingsFile::encode(devices, objects);
    QByteArray flipped = good;
    flipped[0] = char(flipped[0] ^ 0x20);
    QTest::newRow("one flipped byte in the magic") << flipped << true;
    // Taking 600 bytes off the end removes the end mark and part of the last object's record,
    // while the devices stay whole.
    QTest::newRow("cut inside the last object") << good.left(good.size() - 600) << true;
    QTest::newRow("whole file") << good << false;
}

void TestDamagedLoad::copyNamedInEventList() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, kept);
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"), bytes));
    Options options = Options::defaults(home.path());
    DeviceTable devices;
    ObjectTable objects;
    RecordingMessages messages;
    AppHost host(options, devices, objects, home.path(), messages);
    host.loadDeviceSettings();
    // The save replaces devices.dat, so comparing the copy with the original bytes below also
    // shows that saving left the copy alone.
    host.saveDeviceSettings();

    const QString copy = QDir::toNativeSeparators(home.file(QStringLiteral("devices.dat.damaged")));
    const QStringList lines = eventLines(*host.eventListModel());
    if (!kept) {
        QVERIFY(lines.isEmpty());
        QVERIFY(!home.exists(QStringLiteral("devices.dat.damaged")));
        return;
    }
    QCOMPARE(home.read(QStringLiteral("devices.dat.damaged")), bytes);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].endsWith(QStringLiteral(" - Файл настроек устройств поврежден, его копия сохранена: ") + copy),
             qPrintable(lines[0]));
    // The line carries this load's stamp, as every event line does: "dd.mm.yy; time - ...".
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d; \\d")).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
}

QTEST_MAIN(TestDamagedLoad)
#include "tst_damagedload.moc"
