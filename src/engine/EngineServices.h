#pragma once

#include <QDateTime>
#include <QString>

// What the engine calls in the alarms and the logging. The program forwards these to the alarm routines and the
// log writers; tests record them. Every call comes on the UI thread.
class EngineServices {
public:
    virtual ~EngineServices() = default;

    // Threshold alarms of a device or an object, by table index.
    virtual void CheckDeviceTempAlarm(int device) = 0;
    virtual void CheckDeviceHumAlarm(int device) = 0;
    virtual void CheckObjectTempAlarm(int object) = 0;
    virtual void CheckObjectHumAlarm(int object) = 0;

    // The read-error alarm and the count of active threshold alarms that decides when it may be cleared.
    virtual bool readErrorAlarmOn() const = 0;
    virtual int activeAlarms() const = 0;
    virtual void raiseReadErrorAlarm(int device) = 0;
    virtual void clearReadErrorAlarm() = 0;

    // StampTime and StampDate of the logs, set when a pass ends.
    virtual void setStamp(const QDateTime& moment) = 0;
    // Logging: the device's last-value file, a data-log line (empty event: a data line) and the event list.
    virtual void WriteLastValue(int device, float value) = 0;
    virtual void WriteDataLog(const QString& event) = 0;
    virtual void UpdateLog(const QString& text) = 0;
};
