#pragma once

#include "Tables.h"

#include <QString>

struct Options;

// The structural edits of the object manager on the two program-wide tables. Every reference that points past a
// removed entry is renumbered, so the tables stay consistent whatever the window does next. UI thread only.
namespace TableEdits {

// Appends a copy of the objects' template named name (cut to 30 characters), numbered by its index and with a
// random chart colour; returns the new index.
int AppendObject(ObjectTable& objects, const QString& name);

// Removes device j: every device naming it as partner is freed, the source roles it held fall back to the mean,
// every later reference moves down by one. A tray that showed device j shows nothing; one that showed a later device
// keeps showing it.
void removeDevice(DeviceTable& devices, ObjectTable& objects, Options& options, int j);

// Removes object i (i >= 2): its devices go to the built-in object 1 with their settings, later objects move down
// by one, and the tray is renumbered as for devices.
void removeObject(DeviceTable& devices, ObjectTable& objects, Options& options, int i);

// Puts device d into object target: the humidity pair is broken on both sides (whoever names d leaves it) and the
// source roles d held in its old object fall back to the mean. Also done when target is the object d is in
// already.
void moveDevice(DeviceTable& devices, ObjectTable& objects, int d, int target);

// True when device j is the temperature or humidity source of its object.
bool isSourceOfItsObject(const DeviceTable& devices, const ObjectTable& objects, int j);

// Device d's humidity pair as the device page stores it: its old partner is freed; with q >= 1 the two name each
// other and exactly one of them is wet (d when dWet); with q = 0 d leaves any pair.
void storePair(DeviceTable& devices, int d, int q, bool dWet);

} // namespace TableEdits
