#include "AppHost.h"
#include "DeviceGrid.h"
#include "DeviceSettingsFile.h"
#include "MainWindow.h"
#include "Options.h"
#include "RecordingDialogs.h"
#include "RecordingMessages.h"
#include "TempHome.h"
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
