#pragma once

#include "EngineServices.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Records the engine's calls into the alarms and the logging; the read-error alarm and the alarm count are plain
// fields a test may set.
class RecordingEngineServices : public EngineServices {
public:
    void CheckDeviceTempAlarm(int device) override { calls.append(QStringLiteral("DeviceTemp %1").arg(device)); }
    void CheckDeviceHumAlarm(int device) override { calls.append(QStringLiteral("DeviceHum %1").arg(device)); }
    void CheckObjectTempAlarm(int object) override { calls.append(QStringLiteral("ObjectTemp %1").arg(object)); }
    void CheckObjectHumAlarm(int object) override { calls.append(QStringLiteral("ObjectHum %1").arg(object)); }
    bool readErrorAlarmOn() const override { return readErrorOn; }
    int activeAlarms() const override { return active; }
    void raiseReadErrorAlarm(int device) override {
        readErrorOn = true;
        calls.append(QStringLiteral("RaiseReadError %1").arg(device));
    }
    void clearReadErrorAlarm() override {
        readErrorOn = false;
        calls.append(QStringLiteral("ClearReadError"));
    }
    void setStamp(const QDateTime& moment) override { stamp = moment; }
    void WriteLastValue(int device, float value) override { lastValues.append({device, value}); }
    void WriteDataLog(const QString& event) override { dataLog.append(event); }
    void UpdateLog(const QString& text) override { events.append(text); }

    QDateTime stamp;
    bool readErrorOn = false;
    int active = 0;
    QStringList calls;
    QList<QPair<int, float>> lastValues;
    QStringList dataLog;
    QStringList events;
};
