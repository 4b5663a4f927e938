#include "ProgramEngineServices.h"

#include "ProgramLog.h"
#include "alarms/ReadErrorAlarm.h"
#include "alarms/ThresholdAlarms.h"

ProgramEngineServices::ProgramEngineServices(ThresholdAlarms& thresholds, ReadErrorAlarm& readError, ProgramLog& log)
    : m_thresholds(thresholds)
    , m_readError(readError)
    , m_log(log) {}

void ProgramEngineServices::CheckDeviceTempAlarm(int device) {
    m_thresholds.CheckDeviceTempAlarm(device);
}

void ProgramEngineServices::CheckDeviceHumAlarm(int device) {
    m_thresholds.CheckDeviceHumAlarm(device);
}

void ProgramEngineServices::CheckObjectTempAlarm(int object) {
    m_thresholds.CheckObjectTempAlarm(object);
}

void ProgramEngineServices::CheckObjectHumAlarm(int object) {
    m_thresholds.CheckObjectHumAlarm(object);
}

bool ProgramEngineServices::readErrorAlarmOn() const {
    return m_readError.ReadErrorAlarmOn();
}

int ProgramEngineServices::activeAlarms() const {
    return m_thresholds.ActiveAlarms();
}

void ProgramEngineServices::raiseReadErrorAlarm(int device) {
    m_readError.raiseReadErrorAlarm(device);
}

void ProgramEngineServices::clearReadErrorAlarm() {
    m_readError.clearReadErrorAlarm();
}

void ProgramEngineServices::setStamp(const QDateTime& moment) {
    m_log.stamp().set(moment);
}

void ProgramEngineServices::WriteLastValue(int device, float value) {
    m_log.WriteLastValue(device, value);
}

void ProgramEngineServices::WriteDataLog(const QString& event) {
    m_log.WriteDataLog(event);
}

void ProgramEngineServices::UpdateLog(const QString& text) {
    m_log.UpdateLog(text);
}
