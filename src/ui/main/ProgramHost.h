#pragma once

#include <QString>
#include <QTime>

#include <functional>

class EngineView;
class QAbstractItemModel;

// What the main window asks of the rest of the program: the device settings file, the adapter session and the
// measurement cycle, the alarm sounds and the logs. The program wires the real parts; tests use a recorder.
// Every call comes on the UI thread.
class ProgramHost {
public:
    virtual ~ProgramHost() = default;

    // The window that shows what the engine writes; nullptr detaches it before the window goes.
    virtual void attachView(EngineView* view) = 0;

    // devices.dat of the program folder into and out of the tables.
    virtual void loadDeviceSettings() = 0;
    virtual void saveDeviceSettings() = 0;

    // Adapter session (Initializing) and its end.
    virtual void initializing() = 0;
    // Follows every start of the session from now on: progress after each retry of the start (attempt from 1, of
    // at most limit), finished once the session opened or the start gave up. A later call replaces the watch.
    virtual void watchSessionStart(std::function<void(int attempt, int limit)> progress,
                                   std::function<void()> finished) {
        (void)progress;
        (void)finished;
    }
    virtual void endSession() = 0;

    virtual bool monitoringOn() const = 0;
    virtual void setMonitoringOn(bool on) = 0;
    virtual void setClosing(bool closing) = 0;
    // Begins a polling pass (StartPass).
    virtual void startPass() = 0;
    // Stops the wait between passes (TimerWatchdog).
    virtual void stopWatchdog() = 0;

    // Stops any alarm sound that plays.
    virtual void stopSound() = 0;
    // Re-checks the alarms of one record after an edit of its row.
    virtual void checkDeviceAlarms(int device) = 0;
    virtual void checkObjectAlarms(int object) = 0;

    // StampDate and StampTime = now.
    virtual void stampNow() = 0;
    // A line in the session event list (UpdateLog).
    virtual void updateLog(const QString& event) = 0;
    // A data-log event line ("Load", "Start", "Stop", "Unload").
    virtual void writeDataLog(const QString& event) = 0;
    // StampTime: the end of the last pass (or load, start, stop); the chart labels its points with it.
    virtual QTime stampTime() const { return QTime::currentTime(); }
    // The chart option "GraphChangesOnly" for the cycle: a pass without a changed reading adds no chart point.
    virtual void setGraphChangesOnly(bool changesOnly) { (void)changesOnly; }
    // The event list the window shows in List1; owned by the host.
    virtual QAbstractItemModel* eventListModel() = 0;
};
