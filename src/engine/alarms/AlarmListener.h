#pragma once

// What an alarm change tells an outside listener (the home-automation bridge): which alarm, of which record, and
// the value and limit that decided it. The alarms do not keep the side an alarm was raised on: a clear names the
// limit nearer its value, and a listener that must name the raise's side keeps it from the raise.
struct AlarmChange {
    enum class Kind { TemperatureMax, TemperatureMin, HumidityMax, HumidityMin, ReadError };
    bool raised = true;
    Kind kind = Kind::ReadError;
    bool object = false; // an object's alarm; otherwise a device's
    int index = 0;       // table index of the device or object; 0 when a cleared read-error alarm names none
    float value = 0;
    float limit = 0; // threshold alarms only
};

// Told of every raise and clear; called on the UI thread from inside the alarm routines, so it must not call back
// into them.
class AlarmListener {
public:
    virtual ~AlarmListener() = default;
    virtual void alarmChanged(const AlarmChange& change) = 0;
};
