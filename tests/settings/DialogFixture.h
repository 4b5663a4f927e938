#pragma once

#include "DialogContext.h"
#include "Options.h"
#include "RecordingHost.h"
#include "RecordingSoundPlayer.h"
#include "ScriptedPrompts.h"
#include "SettingsDialog.h"
#include "Tables.h"
#include "TempHome.h"
#include "system/XdgAutostartEntry.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The settings dialog on a throw-away home, an in-memory store, scripted prompts and a recording host. The
// locale given is the user's for the fixture's life.
struct DialogFixture {
    TempHome home;
    Options options = Options::defaults(home.path());
    DeviceTable devices = Tables::defaultDevices(home.path());
    ObjectTable objects = Tables::defaultObjects(home.path());
    ScriptedPrompts prompts;
    RecordingSoundPlayer sound;
    RecordingHost host{options};
    QTemporaryDir autostartFolder;
    XdgAutostartEntry startup{autostartFolder.path(), QStringLiteral("/opt/Orvalis/orvalis")};
    QLocale previousLocale;
    std::unique_ptr<SettingsDialog> dialog;

    explicit DialogFixture(const QLocale& locale = QLocale::c()) { QLocale::setDefault(locale); }
    ~DialogFixture() {
        dialog.reset();
        QLocale::setDefault(previousLocale);
    }

    DialogContext context() {
        DialogContext c;
        c.options = &options;
        c.store = &home.store;
        c.devices = &devices;
        c.objects = &objects;
        c.host = &host;
        c.sound = &sound;
        c.prompts = &prompts;
        c.programFolder = home.path();
        return c;
    }

    SettingsDialog& open() {
        dialog = std::make_unique<SettingsDialog>(context(), startup);
        dialog->show();
        return *dialog;
    }

    template <typename T>
    T* find(const char* name) const {
        T* w = dialog->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }

    void type(const char* name, const QString& text) {
        auto* edit = find<QLineEdit>(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    void clickOk() { QTest::mouseClick(find<QPushButton>("cmdOK"), Qt::LeftButton); }

    bool closedWithOk() const { return dialog->isHidden() && dialog->result() == QDialog::Accepted; }

    QString stored(const char* key) const {
        return home.store.value(OptionKeys::Section, QLatin1String(key)).value_or(QStringLiteral("<none>"));
    }

    // Objects "Теплица" (a dry device 1 and a wet device 2, humidity from the pair) and "Склад" (device 3,
    // humidity not shown).
    void addObjects() {
        ObjectRecord greenhouse = objects[0];
        greenhouse.Name.setText(QStringLiteral("Теплица"));
        greenhouse.HumSource = 0;
        ObjectRecord store = objects[0];
        store.Name.setText(QStringLiteral("Склад"));
        store.HumSource = -1;
        objects.push_back(greenhouse);
        objects.push_back(store);
        const QStringList names = {QStringLiteral("Сухой"), QStringLiteral("Влажный"), QStringLiteral("Полка")};
        for (int i = 0; i < 3; ++i) {
            DeviceRecord d = devices[0];
            d.Name.setText(names[i]);
            d.ObjectIndex = static_cast<std::int16_t>(i < 2 ? 2 : 3);
            d.IsWet = i == 1;
            devices.push_back(d);
        }
        Tables::rebuildDeviceLists(devices, objects);
    }
};
