#pragma once

#include "Options.h"
#include "ProgramHost.h"

#include <QStringList>
#include <QStringListModel>

// Notes the session calls the settings dialog makes, with the adapter the session is opened on.
class RecordingHost : public ProgramHost {
public:
    explicit RecordingHost(const Options& options)
        : m_options(options) {}

    QStringList calls;
    bool on = false;

    void attachView(EngineView*) override {}
    void loadDeviceSettings() override {}
    void saveDeviceSettings() override {}
    void initializing() override {
        calls << QStringLiteral("initializing %1 %2 %3")
                     .arg(m_options.PortType)
                     .arg(m_options.Port)
                     .arg(m_options.PortDevice)
                     .trimmed();
    }
    void endSession() override { calls << QStringLiteral("endSession"); }
    bool monitoringOn() const override { return on; }
    void setMonitoringOn(bool v) override { on = v; }
    void setClosing(bool) override {}
    void startPass() override {}
    void stopWatchdog() override {}
    void stopSound() override { calls << QStringLiteral("stopSound"); }
    void checkDeviceAlarms(int) override {}
    void checkObjectAlarms(int) override {}
    void stampNow() override {}
    void updateLog(const QString&) override {}
    void writeDataLog(const QString&) override {}
    QAbstractItemModel* eventListModel() override { return &m_model; }

private:
    const Options& m_options;
    QStringListModel m_model;
};
