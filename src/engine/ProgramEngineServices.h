#pragma once

#include "EngineServices.h"

class ProgramLog;
class ReadErrorAlarm;
class ThresholdAlarms;

// The engine's services as the program provides them: the alarm routines and the logs. The host owns all three
// and keeps them alive while the engine runs; UI thread only.
class ProgramEngineServices : public EngineServices {
public:
    ProgramEngineServices(ThresholdAlarms& thresholds, ReadErrorAlarm& readError, ProgramLog& log);

    void CheckDeviceTempAlarm(int device) override;
    void CheckDeviceHumAlarm(int device) override;
    void CheckObjectTempAlarm(int object) override;
    void CheckObjectHumAlarm(int object) override;
    bool readErrorAlarmOn() const override;
    int activeAlarms() const override;
    void raiseReadErrorAlarm(int device) override;
    void clearReadErrorAlarm() override;
    void setStamp(const QDateTime& moment) override;
    void WriteLastValue(int device, float value) override;
    void WriteDataLog(const QString& event) override;
    void UpdateLog(const QString& text) override;

private:
    ThresholdAlarms& m_thresholds;
    ReadErrorAlarm& m_readError;
    ProgramLog& m_log;
};
