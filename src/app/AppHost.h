#pragma once

#include "Engine.h"
#include "EngineClock.h"
#include "EngineState.h"
#include "HumidityTable.h"
#include "Integration.h"
#include "ProgramEngineServices.h"
#include "ProgramHost.h"
#include "ProgramLog.h"
#include "RetryScheduler.h"
#include "Tables.h"
#include "ViewRelay.h"
#include "alarms/AlarmServices.h"
#include "alarms/LptOutputs.h"
#include "alarms/ReadErrorAlarm.h"
#include "alarms/ThresholdAlarms.h"
#include "system/PpdevPortIo.h"
#include "system/ProcessLauncher.h"
#include "system/SoundEffectPlayer.h"

class MessageSink;
struct Options;

// The program's side of the main window: it ties the window to the settings file, the engine, the alarms and
// the logs, and owns them all for the whole run. Created before the window, destroyed after it; UI thread only.
class AppHost : public ProgramHost {
public:
    AppHost(Options& options, DeviceTable& devices, ObjectTable& objects, QString programFolder, MessageSink& messages);
    ~AppHost() override;

    void attachView(EngineView* view) override { m_view.setTarget(view); }
    void loadDeviceSettings() override;
    void saveDeviceSettings() override;
    void initializing() override;
    void watchSessionStart(std::function<void(int attempt, int limit)> progress,
                           std::function<void()> finished) override;
    void endSession() override;
    bool monitoringOn() const override { return m_state.MonitoringOn; }
    void setMonitoringOn(bool on) override { m_state.MonitoringOn = on; }
    void setClosing(bool closing) override { m_closing = closing; }
    void startPass() override;
    void stopWatchdog() override;
    void stopSound() override;
    void checkDeviceAlarms(int device) override;
    void checkObjectAlarms(int object) override;
    void stampNow() override;
    void updateLog(const QString& event) override;
    void writeDataLog(const QString& event) override;
    QAbstractItemModel* eventListModel() override;
    QTime stampTime() const override;
    void setGraphChangesOnly(bool changesOnly) override;

    // The event line that tells a user without access to the DS9490 what to do.
    static QString ds9490PermissionEvent();

    // humid_e.dat of the program folder; a missing or short file is reported through the messages.
    void loadHumidityTable();

    ProgramLog& log() { return m_log; }
    const EngineState& state() const { return m_state; }
    Engine& engine() { return *m_engine; }
    SoundPlayer& sound() { return m_sound; }
    ProgramLauncher& launcher() { return m_launcher; }
    LptOutputs& lpt() { return m_lpt; }
    // MQTT and the owserver-protocol server; started from the options at construction.
    Integration& integration() { return *m_integration; }

private:
    Options& m_options;
    DeviceTable& m_devices;
    ObjectTable& m_objects;
    QString m_programFolder;
    MessageSink& m_messages;
    bool m_closing = false;

    ViewRelay m_view;
    ProgramLog m_log;
    SoundEffectPlayer m_sound;
    ProcessLauncher m_launcher;
    PpdevPortIo m_portIo;
    AlarmServices m_alarmServices;
    LptOutputs m_lpt;
    ThresholdAlarms m_thresholds;
    ReadErrorAlarm m_readError;
    ProgramEngineServices m_services;
    EngineState m_state;
    HumidityTable m_humidity;
    SystemEngineClock m_clock;
    EngineContext m_context;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Integration> m_integration;
    QMetaObject::Connection m_progressWatch;
    QMetaObject::Connection m_finishWatch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // for notices still on their way at the end
};
