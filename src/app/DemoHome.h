#pragma once

#include "Tables.h"

#include <QByteArray>
#include <QString>

class SettingsStore;

// `orvalis --demo`: the program on a simulated 1-Wire line, in a program folder and with a settings file of its
// own under the user's cache folder, so the user's real settings are never read nor written.
namespace DemoHome {

struct Paths {
    QString folder;       // the demo's program folder
    QString settingsFile; // the demo's settings store
    QString lineConfig;   // the simulated line's JSON configuration
};

// Port number of the demo's simulated line.
constexpr int Port = 1;

// Under root (the cache folder when empty).
Paths locate(const QString& root = QString());

// Tables of the demo: three objects (stand-alone devices, a greenhouse with a dry/wet pair, a store room) and
// six thermometers whose ROMs match lineConfigJson().
void buildTables(const QString& folder, DeviceTable& devices, ObjectTable& objects);
// Temperatures as slow sines; the greenhouse air crosses its upper limit now and then, one store-room sensor
// fails a read now and then.
QByteArray lineConfigJson();

// Writes devices.dat, the line configuration and the options on the first run; on every run points the options at
// the simulated line so the demo never opens a real port. False when a file could not be written.
bool prepare(const Paths& paths, SettingsStore& store);

} // namespace DemoHome
