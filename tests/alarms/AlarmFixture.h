#pragma once

#include "FakePortIo.h"
#include "Options.h"
#include "RecordingLauncher.h"
#include "RecordingSoundPlayer.h"
#include "RecordingView.h"
#include "Tables.h"
#include "alarms/AlarmServices.h"
#include "alarms/LptOutputs.h"
#include "alarms/ReadErrorAlarm.h"
#include "alarms/ThresholdAlarms.h"

#include <QLocale>

// Which of the four threshold alarms a case drives.
enum class AlarmKind { DeviceTemp, DeviceHum, ObjectTemp, ObjectHum };

// Two devices and two objects (plus the templates at 0) with limits 10..20, sounds, programs and outputs on
// port 888, wired to recording fakes. Device 1 drives lines 0..3 and device 2 lines 4..7; every action is
// "on" and every normal state "off". Russian locale, so numbers show a decimal comma.
struct AlarmFixture {
    AlarmFixture();

    static bool isObject(AlarmKind kind) { return kind == AlarmKind::ObjectTemp || kind == AlarmKind::ObjectHum; }
    static bool isHumidity(AlarmKind kind) { return kind == AlarmKind::DeviceHum || kind == AlarmKind::ObjectHum; }
    static int column(AlarmKind kind) { return isHumidity(kind) ? 8 : 5; }
    static QString soundPath(AlarmKind kind, int index, bool above);
    static QString programPath(AlarmKind kind, int index, bool above);

    void setValue(AlarmKind kind, int index, float value);
    // Stores the value and runs the kind's check, as a caller does when a value changed.
    void deliver(AlarmKind kind, int index, float value);
    void setLimits(AlarmKind kind, int index, float min, float max);
    int row(AlarmKind kind, int index) const;
    // The line of the port a device drives for a kind and side.
    int channel(AlarmKind kind, int index, bool above) const;

    DeviceTable devices;
    ObjectTable objects;
    Options options;
    RecordingView view;
    RecordingSoundPlayer sound;
    RecordingLauncher launcher;
    QDateTime time{QDate(2025, 12, 14), QTime(9, 5, 3)};
    FakePortIo port;
    LptOutputs lpt{port};
    AlarmServices services{view, sound, launcher, [this] { return time; }, QLocale(QLocale::Russian, QLocale::Russia)};
    ThresholdAlarms thresholds{devices, objects, options, services, lpt};
    ReadErrorAlarm readError{devices, options, services, thresholds};
};
