#pragma once

#include "LogClock.h"

#include <QLocale>
#include <QString>

class EngineView;
class ProgramLauncher;
class SoundPlayer;

// What the alarms act through. The host owns every part and keeps it alive while the alarms exist; all calls
// come on the UI thread.
struct AlarmServices {
    EngineView& view;
    SoundPlayer& sound;
    ProgramLauncher& launcher;
    // The local time shown in balloons; tests fix it.
    NowFunction now = systemNow;
    // Numbers and the time in balloon texts follow this locale.
    QLocale locale = QLocale();

    // "Время: " and the current time in the user's time format: the first line of every alarm balloon.
    QString timeLine() const;
    // The Mute command: stops whatever sound plays and disables "Mute" and its menu command. Alarms stay
    // active; the next repeating alarm sound enables the command again.
    void silence() const;
};
