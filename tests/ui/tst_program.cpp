#include "AppHost.h"
#include "DeviceGrid.h"
#include "DeviceSettingsFile.h"
#include "MainWindow.h"
#include "Options.h"
#include "ProgramFolder.h"
#include "RecordingDialogs.h"
#include "RecordingMessages.h"
#include "StatusStrip.h"
#include "TempHome.h"
#include "onewire/RomCode.h"
#include "tst_ui.h"

#include <QComboBox>
#include <QtTest>

namespace {

// The window on the program's own host: devices.dat, the logs and the alarms of a throw-away home.
struct ProgramFixture {
    TempHome home;
    Options options = Options::defaults(home.path());
    DeviceTable devices;
    ObjectTable objects;
    RecordingMessages messages;
    RecordingDialogs dialogs;

    ProgramFixture() {
        options.PortType = 100;
        home.store.setValue(QStringLiteral("Settings"), QStringLiteral("WindState"), QStringLiteral("0"));
    }

    void writeSettingsFile() {
        DeviceTable d = Tables::defaultDevices(home.path());
        ObjectTable o = Tables::defaultObjects(home.path());
        ObjectRecord room = o[0];
        room.Name.setText(QStringLiteral("Комната"));
        o.push_back(room);
        for (int i = 1; i <= 3; ++i) {
            DeviceRecord r = d[0];
            r.Rom = {0x28, std::int16_t(i), 0, 0, 0, 0, 0, 0, 0};
            r.Name.setText(QStringLiteral("Датчик %1").arg(i));
            r.ObjectIndex = std::int16_t(i == 3 ? 1 : 2);
            d.push_back(r);
        }
        QVERIFY(SaveDeviceSettings(home.path(), d, o));
    }
};

} // namespace

void ProgramTest::foldingSurvivesRestart() {
    ProgramFixture f;
    f.writeSettingsFile();
    {
        AppHost host(f.options, f.devices, f.objects, f.home.path(), f.messages);
        MainWindow w({f.options, f.devices, f.objects, f.home.store, host, f.dialogs});
        w.load();
        QCOMPARE(w.grid()->rowCount(), 5);
        QCOMPARE(w.grid()->cellText(3, 1), QStringLiteral("Комната"));
        QCOMPARE(w.eventList()->currentText().right(22), QStringLiteral(" - Программа загружена"));
        w.grid()->FoldUnfold(3, 0);
        QVERIFY(w.close());
    }
    DeviceTable devices;
    ObjectTable objects;
    QVERIFY(LoadDeviceSettings(f.home.path(), devices, objects, f.options, f.messages).fileValid);
    QVERIFY(objects[2].Folded);

    AppHost host(f.options, f.devices, f.objects, f.home.path(), f.messages);
    MainWindow w({f.options, f.devices, f.objects, f.home.store, host, f.dialogs});
    w.load();
    QVERIFY(w.grid()->gridRowHidden(4));
    QVERIFY(w.grid()->gridRowHidden(5));
    QVERIFY(w.close());
    QVERIFY(f.messages.messages.isEmpty());
}

void ProgramTest::monitoringOnSimulatedLine() {
    ProgramFixture f;
    const onewire::RomCode rom = onewire::RomCode::withCrc(0x28, {0x44, 0x33, 0x22, 0x11, 0x00, 0x00});
    QVERIFY(f.home.write(QStringLiteral("line.json"),
                         QStringLiteral(R"({"sensors": [{"family": "DS18B20", "rom": "%1", "temperature": 21.5}]})")
                             .arg(rom.toHex())
                             .toUtf8()));
    DeviceTable d = Tables::defaultDevices(f.home.path());
    DeviceRecord r = d[0];
    rom.toInt16(std::span<std::int16_t>(r.Rom.data(), 8));
    r.Name.setText(QStringLiteral("Комната"));
    d.push_back(r);
    QVERIFY(SaveDeviceSettings(f.home.path(), d, Tables::defaultObjects(f.home.path())));
    f.options.Port = 7;
    f.options.PortDevice = f.home.file(QStringLiteral("line.json"));
    f.options.FastMode = true;
    f.options.OnWhenStart = true;
    QVERIFY(ProgramFolder::installBundledFiles(f.home.path()));

    AppHost host(f.options, f.devices, f.objects, f.home.path(), f.messages);
    host.loadHumidityTable();
    MainWindow w({f.options, f.devices, f.objects, f.home.store, host, f.dialogs});
    w.load();
    QVERIFY(host.monitoringOn());
    QVERIFY(!w.actions().mnuCStart->isEnabled());
    // The engine writes the reading into the device's row through the window.
    QTRY_COMPARE(w.grid()->cellText(2, 5), QStringLiteral("21.5000"));
    QCOMPARE(f.devices[1].Temperature, 21.5f);

    w.stopMonitoring();
    QVERIFY(!host.monitoringOn());
    QCOMPARE(w.statusStrip()->lampColour(), QString());
    QCOMPARE(w.eventList()->currentText().right(25), QStringLiteral(" - Наблюдение остановлено"));
    QVERIFY(w.close());
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(QLatin1Char('|'))));
}
