#pragma once

#include "ProgramHost.h"
#include "Tables.h"

#include <QStringList>
#include <QStringListModel>

// Records what the window asks of the program; the tables it "loads" are prepared by the test.
class FakeHost : public ProgramHost {
public:
    FakeHost(DeviceTable& devices, ObjectTable& objects)
        : m_devices(devices)
        , m_objects(objects) {}

    DeviceTable prepared;
    ObjectTable preparedObjects;
    QStringList calls;
    QStringList events;
    QStringList dataLog;
    EngineView* view = nullptr;
    bool on = false;
    bool closing = false;
    // What the window asked to hear about the session's start; the test plays the engine's part.
    std::function<void(int, int)> sessionProgress;
    std::function<void()> sessionFinished;

    void attachView(EngineView* v) override { view = v; }
    void loadDeviceSettings() override {
        calls << QStringLiteral("load");
        m_devices = prepared;
        m_objects = preparedObjects;
    }
    void saveDeviceSettings() override { calls << QStringLiteral("save"); }
    void initializing() override { calls << QStringLiteral("initializing"); }
    void watchSessionStart(std::function<void(int, int)> progress, std::function<void()> finished) override {
        sessionProgress = std::move(progress);
        sessionFinished = std::move(finished);
    }
    void endSession() override { calls << QStringLiteral("endSession"); }
    bool monitoringOn() const override { return on; }
    void setMonitoringOn(bool v) override { on = v; }
    void setClosing(bool v) override { closing = v; }
    void startPass() override { calls << QStringLiteral("startPass"); }
    void stopWatchdog() override { calls << QStringLiteral("stopWatchdog"); }
    void stopSound() override { calls << QStringLiteral("stopSound"); }
    void checkDeviceAlarms(int d) override { calls << QStringLiteral("deviceAlarms %1").arg(d); }
    void checkObjectAlarms(int o) override { calls << QStringLiteral("objectAlarms %1").arg(o); }
    void stampNow() override { calls << QStringLiteral("stamp"); }
    void updateLog(const QString& e) override {
        events << e;
        m_model.setStringList(events);
    }
    void writeDataLog(const QString& e) override { dataLog << e; }
    QAbstractItemModel* eventListModel() override { return &m_model; }

private:
    DeviceTable& m_devices;
    ObjectTable& m_objects;
    QStringListModel m_model;
};
