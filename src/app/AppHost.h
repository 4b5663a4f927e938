#pragma once

#include "ProgramHost.h"
#include "ProgramLog.h"
#include "RetryScheduler.h"
#include "Tables.h"

class MessageSink;
struct Options;

// The program's side of the main window: it ties the window to the settings file, the engine and the logs.
class AppHost : public ProgramHost {
public:
    AppHost(Options& options, DeviceTable& devices, ObjectTable& objects, QString programFolder, MessageSink& messages);

    void attachView(EngineView* view) override { m_view = view; }
    void loadDeviceSettings() override;
    void saveDeviceSettings() override;
    void initializing() override;
    void endSession() override;
    bool monitoringOn() const override { return m_monitoringOn; }
    void setMonitoringOn(bool on) override { m_monitoringOn = on; }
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
    ProgramLog& log() { return m_log; }

private:
    Options& m_options;
    DeviceTable& m_devices;
    ObjectTable& m_objects;
    QString m_programFolder;
    MessageSink& m_messages;
    EngineView* m_view = nullptr;
    bool m_monitoringOn = false;
    bool m_closing = false;
    ProgramLog m_log;
};
