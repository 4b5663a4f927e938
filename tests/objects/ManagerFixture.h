#pragma once

#include "AppHost.h"
#include "DialogContext.h"
#include "MainWindow.h"
#include "ObjectManager.h"
#include "Options.h"
#include "RecordingDialogs.h"
#include "RecordingLauncher.h"
#include "RecordingMessages.h"
#include "RecordingSoundPlayer.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"
#include "onewire/RomCode.h"

#include <QTreeWidgetItem>

#include <functional>
#include <memory>

namespace onewire {
class SimulatedLine;
}

// The object manager on the program's own host and main window, over a simulated line of its own port. A test
// shapes `devices` and `objects` (the settings file the program will load), calls start(), then open().
struct ManagerFixture {
    TempHome home;
    Options options = Options::defaults(home.path());
    // What the settings file holds before the start; the program's live tables after it.
    DeviceTable devices;
    ObjectTable objects;
    RecordingMessages messages;
    RecordingDialogs dialogs;
    ScriptedPrompts prompts;
    // The pages play and start through these; nothing is heard or started.
    RecordingSoundPlayer sound;
    RecordingLauncher launcher;
    std::shared_ptr<onewire::SimulatedLine> line;
    int port = 0;
    std::unique_ptr<AppHost> host;
    std::unique_ptr<MainWindow> window;
    DialogContext context;
    std::unique_ptr<ObjectManager> manager;

    ManagerFixture();
    ~ManagerFixture();

    // Objects 2..count named "Объект i"; devices 1.. with the given objects, "Датчик j", DS18B20 ROMs of serial j.
    void build(int objectCount, const QList<int>& deviceObjects);
    onewire::RomCode romOf(int family, int serial) const;
    // Puts a thermometer on the line; with device > 0 that device's record gets its ROM.
    onewire::RomCode addSensor(int family, int serial, int device = 0);

    // Writes the settings file, loads the window on it and waits for the adapter session.
    void start();
    ObjectManager& open(const QString& startNodeKey = QString());
    // Clicks the node of the key as the tree reports a click.
    void click(const QString& key);
    QTreeWidgetItem* node(const QString& key) const;
    // Types into the named box of the manager as the user does: what was there is replaced.
    void type(const QString& name, const QString& text);
    // Waits until every bus job handed over so far has come back.
    bool busIdle() const;
    // Answers the next modal dialog of the program (the add or move dialog) once it opens.
    void whenModal(std::function<void(QWidget*)> answer);

    template <typename T>
    T* find(const QString& name) const {
        return manager->findChild<T*>(name);
    }
};
