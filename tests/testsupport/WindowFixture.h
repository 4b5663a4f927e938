#pragma once

#include "FakeHost.h"
#include "MainWindow.h"
#include "Options.h"
#include "RecordingDialogs.h"
#include "TempHome.h"

#include <memory>

// A main window on a throw-away home with tables built in code. Placement defaults to a normal window of
// 12000 x 9000 twips so the offscreen screen shows every pane. Host is FakeHost or a test's own kind of it.
template <class Host>
struct BasicWindowFixture {
    TempHome home;
    Options options = Options::defaults(home.path());
    DeviceTable devices;
    ObjectTable objects;
    Host host{devices, objects};
    RecordingDialogs dialogs;
    std::unique_ptr<MainWindow> window;

    BasicWindowFixture() {
        host.prepared = Tables::defaultDevices(home.path());
        host.preparedObjects = Tables::defaultObjects(home.path());
        setPlacement(0, 12000, 9000);
    }

    void setPlacement(int windState, int width, int height) {
        home.store.setValue(QStringLiteral("Settings"), QStringLiteral("WindState"), QString::number(windState));
        home.store.setValue(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QString::number(width));
        home.store.setValue(QStringLiteral("Settings"), QStringLiteral("MainHeight"), QString::number(height));
    }

    int addObject(const QString& name, bool folded = false) {
        ObjectRecord o = host.preparedObjects[0];
        o.Name.setText(name);
        o.Folded = folded;
        host.preparedObjects.push_back(o);
        return static_cast<int>(host.preparedObjects.size()) - 1;
    }

    int addDevice(int family, const QString& name, int object, bool enabled = true, float temperature = -500.0f) {
        DeviceRecord d = host.prepared[0];
        const int n = static_cast<int>(host.prepared.size());
        d.Rom = {static_cast<std::int16_t>(family), 0x1F, 0x6A, 0x3B, 0x02, 0x00, 0x00,
                 static_cast<std::int16_t>(n),      0};
        d.Name.setText(name);
        d.ObjectIndex = static_cast<std::int16_t>(object);
        d.Enabled = enabled;
        d.Temperature = temperature;
        host.prepared.push_back(d);
        return n;
    }

    // Stand-alone: one DS18S20; "Теплица": a DS18B20 and a disabled DS18B20; "Склад": no devices.
    void addSample() {
        const int greenhouse = addObject(QStringLiteral("Теплица"));
        addObject(QStringLiteral("Склад"));
        addDevice(0x28, QStringLiteral("Воздух"), greenhouse, true, 23.5f);
        addDevice(0x10, QStringLiteral("Улица"), 1, true, -0.0625f);
        addDevice(0x28, QStringLiteral("Почва"), greenhouse, false);
    }

    MainWindow& open(bool trayAvailable = false) {
        window =
            std::make_unique<MainWindow>(MainWindow::Context{options, devices, objects, home.store, host, dialogs});
        window->setTrayAvailable(trayAvailable);
        window->load();
        return *window;
    }
};

using WindowFixture = BasicWindowFixture<FakeHost>;
