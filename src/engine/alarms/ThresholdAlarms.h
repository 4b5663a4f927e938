#pragma once

#include "AlarmListener.h"
#include "AlarmServices.h"
#include "Tables.h"

#include <cstdint>

class LptOutputs;
struct Options;

// The limit alarms of devices and objects. Each check compares a record's value with its limits: leaving the
// range colours the value cell, shows a balloon and plays the record's sound once per excursion, and for
// devices starts the program and switches the output of that side at every call; coming back undoes the
// colour, sets the outputs to their normal state and, when no alarm is left, stops the sound. A value equal
// to a limit is in range; reading codes are ignored.
//
// Callers run a check whenever the value changed and after the user changed a record's settings. Lives on the
// UI thread; the tables, options and services outlive it.
class ThresholdAlarms {
public:
    ThresholdAlarms(DeviceTable& devices, ObjectTable& objects, const Options& options, const AlarmServices& services,
                    LptOutputs& lpt);

    void CheckDeviceTempAlarm(int device);
    void CheckDeviceHumAlarm(int device);
    void CheckObjectTempAlarm(int object);
    void CheckObjectHumAlarm(int object);

    // Alarms now active over all four kinds.
    std::int16_t ActiveAlarms() const { return m_ActiveAlarms; }
    // The main window's load starts from no active alarm.
    void resetActiveAlarms() { m_ActiveAlarms = 0; }
    // Told of every raise and clear; null for none. The listener outlives the alarms or is reset first.
    void setListener(AlarmListener* listener) { m_listener = listener; }

private:
    struct Check;
    void check(const Check& c);
    void notify(const Check& c, bool raised, bool above);

    DeviceTable& m_devices;
    ObjectTable& m_objects;
    const Options& m_options;
    AlarmServices m_services;
    LptOutputs& m_lpt;
    std::int16_t m_ActiveAlarms = 0;
    AlarmListener* m_listener = nullptr;
};
