#include "DeviceSettingsFile.h"
#include "OldSettingsFixtures.h"
#include "SettingsFixtures.h"
#include "Tables.h"
#include "TempHome.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace Fixture;
using namespace OldFixture;

namespace {

const QString kDeviceSection = QStringLiteral(
    "Файл настроек устройств поврежден или имеет другой формат. Чтение данных об устройствах невозможно");

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(ORVALIS_TOOL_PATH), arguments);
    Run run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QJsonObject parseJson(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << error.errorString() << text.left(200);
    return doc.object();
}

// The keys of the first record after "section" in the raw output, in the order they appear.
QStringList firstRecordKeys(const QByteArray& out, const char* section) {
    const qsizetype start = out.indexOf('{', out.indexOf(section));
    const qsizetype end = out.indexOf('}', start);
    const QString record = QString::fromUtf8(out.mid(start, end - start));
    QStringList keys;
    static const QRegularExpression key(QStringLiteral("\"(\\w+)\":"));
    for (const QRegularExpressionMatch& m : key.globalMatch(record))
        keys.append(m.captured(1));
    return keys;
}

QJsonArray numbers(std::initializer_list<int> values) {
    QJsonArray a;
    for (int v : values)
        a.append(v);
    return a;
}

} // namespace

class TestSettingsTool : public QObject {
    Q_OBJECT
private slots:
    void help_data();
    void help();
    void usageErrors_data();
    void usageErrors();
    void dumpProgramFile();
    void dumpAndConvertOldFile();
    void convertOldPair();
    void unreadableInput_data();
    void unreadableInput();
};

void TestSettingsTool::help_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tool") << QStringList{"--help"} << "settings";
    QTest::newRow("settings") << QStringList{"settings", "--help"} << "orvalis-tool settings SUBCOMMAND";
    QTest::newRow("dump") << QStringList{"settings", "dump", "--help"} << "orvalis-tool settings dump FILE";
    QTest::newRow("convert") << QStringList{"settings", "convert", "--help"} << "orvalis-tool settings convert DIR";
}

void TestSettingsTool::help() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(expected.toUtf8()), run.out.constData());
    QVERIFY(run.err.isEmpty());
}

void TestSettingsTool::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no subcommand") << QStringList{"settings"};
    QTest::newRow("unknown subcommand") << QStringList{"settings", "frobnicate"};
    QTest::newRow("dump without a file") << QStringList{"settings", "dump"};
    QTest::newRow("convert with two folders") << QStringList{"settings", "convert", "a", "b"};
}

void TestSettingsTool::usageErrors() {
    QFETCH(QStringList, arguments);
    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("Usage: orvalis-tool settings"));
}

void TestSettingsTool::dumpProgramFile() {
    TempHome home;
    DeviceTable devices = Tables::defaultDevices(home.path());
    ObjectTable objects = Tables::defaultObjects(home.path());
    ObjectRecord store = objects[0];
    store.Number = 2;
    store.Name.setText(QStringLiteral("Склад"));
    store.TempSource = 1;
    objects.push_back(store);
    DeviceRecord d = devices[0];
    d.Rom = {0x28, 0xAC, 0x0F, 0x6A, 0x03, 0x00, 0x00, 0x3F, 0};
    d.Name.setText(QStringLiteral("  Подвал \"№1\" "));
    d.TempMin = -10.5f;
    d.Correction = 0.1f;
    d.ShowOnGraph = true;
    d.GraphColor = 0x00FF8040;
    d.ObjectIndex = 2;
    d.LptAction = {1, 0, 2, 1};
    devices.push_back(d);
    Tables::rebuildDeviceLists(devices, objects);
    QVERIFY(SaveDeviceSettings(home.path(), devices, objects));

    const Run run =
        runTool({QStringLiteral("settings"), QStringLiteral("dump"), home.file(QStringLiteral("devices.dat"))});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const QJsonObject root = parseJson(run.out);
    QCOMPARE(root.keys(), (QStringList{QStringLiteral("devices"), QStringLiteral("objects")}));

    const QJsonArray jsonDevices = root.value(QStringLiteral("devices")).toArray();
    QCOMPARE(jsonDevices.size(), 2);
    const QJsonObject t = jsonDevices[0].toObject();
    QCOMPARE(t.value(QStringLiteral("Name")).toString(), QString());
    QCOMPARE(t.value(QStringLiteral("TempMin")).toDouble(), -55.0);
    QCOMPARE(t.value(QStringLiteral("WavPathTempMin")).toString(), alarmSound(home.path()));
    QCOMPARE(t.value(QStringLiteral("LptAction")).toArray(), numbers({2, 2, 2, 2}));
    QCOMPARE(t.value(QStringLiteral("Temperature")).toDouble(), -500.0);

    const QJsonObject d1 = jsonDevices[1].toObject();
    QCOMPARE(d1.value(QStringLiteral("Rom")).toArray(), numbers({0x28, 0xAC, 0x0F, 0x6A, 0x03, 0x00, 0x00, 0x3F, 0}));
    QCOMPARE(d1.value(QStringLiteral("Name")).toString(), QStringLiteral("Подвал \"№1\""));
    QCOMPARE(d1.value(QStringLiteral("TempMin")).toDouble(), -10.5);
    QVERIFY(d1.value(QStringLiteral("ShowOnGraph")).isBool());
    QVERIFY(d1.value(QStringLiteral("ShowOnGraph")).toBool());
    QCOMPARE(d1.value(QStringLiteral("GraphColor")).toInt(), 0x00FF8040);
    QCOMPARE(d1.value(QStringLiteral("LptAction")).toArray(), numbers({1, 0, 2, 1}));
    QCOMPARE(d1.value(QStringLiteral("ProgPathTempMin")).toString(), QString());
    // A float32 in its shortest form, not the digits of its binary expansion.
    QVERIFY2(run.out.contains("\"Correction\": 0.1,"), run.out.constData());

    const QJsonArray jsonObjects = root.value(QStringLiteral("objects")).toArray();
    QCOMPARE(jsonObjects.size(), 3);
    QCOMPARE(jsonObjects[0].toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("Default"));
    QCOMPARE(jsonObjects[0].toObject().value(QStringLiteral("Devices")).toArray(), QJsonArray());
    QCOMPARE(jsonObjects[1].toObject().value(QStringLiteral("Name")).toString(),
             QStringLiteral("Самостоятельные устройства"));
    const QJsonObject o2 = jsonObjects[2].toObject();
    QCOMPARE(o2.value(QStringLiteral("Devices")).toArray(), numbers({0, 1}));
    QCOMPARE(o2.value(QStringLiteral("DeviceCount")).toInt(), 1);
    QCOMPARE(o2.value(QStringLiteral("TempSource")).toInt(), 1);
    QCOMPARE(o2.value(QStringLiteral("HumSource")).toInt(), -1);

    // Every field under its own name, in stored order.
    const QStringList deviceKeys = {"Rom",
                                    "Name",
                                    "TempMin",
                                    "TempMax",
                                    "HumMin",
                                    "HumMax",
                                    "RunPrograms",
                                    "ProgTempMin",
                                    "ProgTempMax",
                                    "ProgPathTempMin",
                                    "ProgPathTempMax",
                                    "SparePath1",
                                    "ProgHumMin",
                                    "ProgHumMax",
                                    "ProgPathHumMin",
                                    "ProgPathHumMax",
                                    "SparePath2",
                                    "WavPathTempMin",
                                    "WavPathTempMax",
                                    "WavPathHumMin",
                                    "WavPathHumMax",
                                    "SoundAlarm",
                                    "TempAlarmOn",
                                    "HumAlarmOn",
                                    "SpareFlag",
                                    "ContinuousSound",
                                    "Enabled",
                                    "ShowOnGraph",
                                    "Spare16",
                                    "GraphColor",
                                    "Correction",
                                    "IsWet",
                                    "PairDevice",
                                    "Temperature",
                                    "Humidity",
                                    "ObjectIndex",
                                    "GridRow",
                                    "LogTemperature",
                                    "LogHumidity",
                                    "SaveLastValue",
                                    "LastValueUnixTime",
                                    "LptControl",
                                    "LptPortTemp",
                                    "LptPortHum",
                                    "LptChannel",
                                    "LptAction",
                                    "LptNormal"};
    QCOMPARE(firstRecordKeys(run.out, "\"devices\""), deviceKeys);
    const QStringList objectKeys = {"Number",         "Name",        "TempMin",     "TempMax",         "WavPathTempMin",
                                    "WavPathTempMax", "HumMin",      "HumMax",      "WavPathHumMin",   "WavPathHumMax",
                                    "SoundAlarm",     "TempAlarmOn", "HumAlarmOn",  "ContinuousSound", "Spare1",
                                    "Spare2",         "Temperature", "Humidity",    "GraphColor",      "TempSource",
                                    "HumSource",      "Devices",     "DeviceCount", "GridRow",         "Folded",
                                    "LogTemperature", "LogHumidity"};
    QCOMPARE(firstRecordKeys(run.out, "\"objects\""), objectKeys);
}

void TestSettingsTool::dumpAndConvertOldFile() {
    TempHome home;
    QVERIFY(home.write(QStringLiteral("devices.dat"), oldDevicesDat(home.path(), QStringLiteral("2.13.4"), 3)));
    const QString file = home.file(QStringLiteral("devices.dat"));

    // Before the conversion the device records have a size this version does not read: the message says so.
    Run run = runTool({QStringLiteral("settings"), QStringLiteral("dump"), file});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(QString::fromUtf8(run.err).contains(kDeviceSection), run.err.constData());
    QCOMPARE(parseJson(run.out).value(QStringLiteral("devices")).toArray().size(), 1);

    run = runTool({QStringLiteral("settings"), QStringLiteral("convert"), home.path()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("converted devices.dat from version 2.13.4 to 2.15.6"), run.out.constData());
    QVERIFY(run.err.isEmpty());

    run = runTool({QStringLiteral("settings"), QStringLiteral("dump"), file});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const QJsonArray devices = parseJson(run.out).value(QStringLiteral("devices")).toArray();
    QCOMPARE(devices.size(), 4);
    for (int i = 1; i <= 3; ++i) {
        const QJsonObject d = devices[i].toObject();
        QCOMPARE(d.value(QStringLiteral("Name")).toString(), oldDevice(i).name);
        QCOMPARE(d.value(QStringLiteral("ShowOnGraph")).toBool(), false);
        QCOMPARE(d.value(QStringLiteral("LptAction")).toArray(), numbers({2, 2, 2, 2}));
        QCOMPARE(d.value(QStringLiteral("LptPortHum")).toInt(), 888);
        QCOMPARE(d.value(QStringLiteral("Temperature")).toDouble(), -500.0);
    }

    // A second run finds nothing left to do.
    run = runTool({QStringLiteral("settings"), QStringLiteral("convert"), home.path()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("nothing to convert\n"));
}

void TestSettingsTool::convertOldPair() {
    TempHome home;
    QVERIFY(home.write(QStringLiteral("ds1820.dat"), ds1820Dat(3)));
    QVERIFY(home.write(QStringLiteral("objects.dat"), objectsDat(3)));

    Run run = runTool({QStringLiteral("settings"), QStringLiteral("convert"), home.path()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("converted ds1820.dat and objects.dat into devices.dat"), run.out.constData());
    QVERIFY(run.out.contains("removed"));
    QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("devices.dat")});

    run = runTool({QStringLiteral("settings"), QStringLiteral("dump"), home.file(QStringLiteral("devices.dat"))});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject root = parseJson(run.out);
    const QJsonObject d1 = root.value(QStringLiteral("devices")).toArray()[1].toObject();
    QCOMPARE(d1.value(QStringLiteral("Name")).toString(), QStringLiteral("Датчик 1"));
    QCOMPARE(d1.value(QStringLiteral("TempMax")).toDouble(), 31.0);
    QCOMPARE(root.value(QStringLiteral("objects")).toArray()[2].toObject().value(QStringLiteral("Devices")).toArray(),
             numbers({0, 1, 2}));

    // A cut-short objects.dat is converted as far as it goes, kept, and the tool says so.
    TempHome cut;
    QVERIFY(cut.write(QStringLiteral("ds1820.dat"), ds1820Dat(3)));
    const QByteArray objects = objectsDat(3);
    QVERIFY(cut.write(QStringLiteral("objects.dat"), objects.left(objects.size() - 100)));
    run = runTool({QStringLiteral("settings"), QStringLiteral("convert"), cut.path()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("objects.dat could not be read; it is kept"), run.out.constData());
    QVERIFY(cut.exists(QStringLiteral("objects.dat")));
}

void TestSettingsTool::unreadableInput_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name"); // in the temporary folder; empty: the folder itself
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    const QByteArray magic = QByteArray("Orvalis device setting file. Version").leftJustified(42, ' ');
    QTest::newRow("dump: no such file") << "dump"
                                        << "devices.dat" << QByteArray() << false;
    QTest::newRow("dump: a folder") << "dump"
                                    << "" << QByteArray() << false;
    QTest::newRow("dump: empty file") << "dump"
                                      << "devices.dat" << QByteArray() << true;
    QTest::newRow("dump: not a settings file") << "dump"
                                               << "notes.txt" << QByteArray("[Options]\nPort=1\n") << true;
    QTest::newRow("dump: cut inside the magic") << "dump"
                                                << "devices.dat" << magic.left(30) << true;
    QTest::newRow("convert: no such folder") << "convert"
                                             << "missing" << QByteArray() << false;
    QTest::newRow("convert: a file") << "convert"
                                     << "devices.dat" << magic << true;
}

void TestSettingsTool::unreadableInput() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    TempHome home;
    if (create)
        QVERIFY(home.write(name, content));
    const QString path = name.isEmpty() ? home.path() : home.file(name);
    const Run run = runTool({QStringLiteral("settings"), command, path});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    // One clear line that names the input.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(path.toUtf8()), run.err.constData());
}

QTEST_GUILESS_MAIN(TestSettingsTool)
#include "tst_settingstool.moc"
