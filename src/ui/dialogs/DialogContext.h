#pragma once

#include "Tables.h"

#include <QString>

class Engine;
class Integration;
class LptOutputs;
class MainWindow;
class ProgramHost;
class ProgramLauncher;
class Prompts;
class SettingsStore;
class SoundPlayer;
struct Options;

// What the program's dialogs reach: the options and their store, both tables, the program host (session, device
// settings file, logs), the engine (search and sensor configuration as bus jobs), the sound player, the program
// launcher, the parallel-port outputs, the prompts and the main window they refresh. The program owns every item and
// keeps it alive while a dialog is open; an item not yet made is nullptr (the splash shows before the tables exist). UI
// thread only.
struct DialogContext {
    Options* options = nullptr;
    SettingsStore* store = nullptr;
    DeviceTable* devices = nullptr;
    ObjectTable* objects = nullptr;
    ProgramHost* host = nullptr;
    Engine* engine = nullptr;
    SoundPlayer* sound = nullptr;
    ProgramLauncher* launcher = nullptr;
    LptOutputs* lpt = nullptr;
    Prompts* prompts = nullptr;
    Integration* integration = nullptr; // MQTT and the owserver-protocol server, restarted after the settings change
    MainWindow* window = nullptr;
    QString programFolder;
};
