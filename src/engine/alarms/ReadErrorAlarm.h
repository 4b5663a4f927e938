#pragma once

#include "AlarmListener.h"
#include "AlarmServices.h"
#include "Tables.h"

class ThresholdAlarms;
struct Options;

// The one program-wide alarm for thermometers that cannot be read: the first reading code raises it with a
// balloon naming the device and a sound; it stays raised, silently, until a good reading clears it while no
// threshold alarm is active. Lives on the UI thread; tables, options, services and threshold alarms outlive it.
class ReadErrorAlarm {
public:
    ReadErrorAlarm(const DeviceTable& devices, const Options& options, const AlarmServices& services,
                   const ThresholdAlarms& thresholds);

    // After a reading code was stored and shown for the device at this index.
    void raiseReadErrorAlarm(int device);
    // Before a measurement is processed; does nothing while threshold alarms are active.
    void clearReadErrorAlarm();

    bool ReadErrorAlarmOn() const { return m_ReadErrorAlarmOn; }
    // Told of the raise (with the device) and the clear; null for none.
    void setListener(AlarmListener* listener) { m_listener = listener; }

private:
    const DeviceTable& m_devices;
    const Options& m_options;
    AlarmServices m_services;
    const ThresholdAlarms& m_thresholds;
    bool m_ReadErrorAlarmOn = false;
    AlarmListener* m_listener = nullptr;
};
