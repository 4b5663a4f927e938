#pragma once

#include "EngineView.h"
#include "MainWindowActions.h"
#include "Tables.h"
#include "WindowPlacement.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <memory>

class DeviceGrid;
class GraphFeed;
class GraphLiteWG;
class DialogLauncher;
class MessageSink;
class ProgramHost;
class QComboBox;
class QToolBar;
class SettingsStore;
class SplitterBar;
class StatusStrip;
struct Options;

// frmMainForm: the program's main window. It owns the table, the panes and the commands; the program-wide
// tables and options belong to the caller and outlive it. Everything runs on the UI thread.
class MainWindow : public QMainWindow, public EngineView {
    Q_OBJECT
public:
    struct Context {
        Options& options;
        DeviceTable& devices;
        ObjectTable& objects;
        SettingsStore& store;
        ProgramHost& host;
        DialogLauncher& dialogs;
    };

    static constexpr int MinimumWidth = 620;
    static constexpr int MinimumHeight = 470;

    explicit MainWindow(const Context& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load sequence: placement, device settings, table, panes, session, first event; shows the window.
    void load();

    // Commands, also called by the tray menu.
    void startMonitoring();
    void stopMonitoring();
    void silence();
    void openSettings();
    void openObjectManager(const QString& startNodeKey = QString());
    void openGraphSettings();
    void openAbout();
    void exitProgram();
    // A close asked by the system (shut-down, log-off, a termination signal): never turned into a minimise; runs
    // the unload sequence once. Asked during the load, it waits for the load's end.
    void systemClose();
    void toggleTable();
    void toggleLog();
    void toggleToolBar();
    void toggleStatusBar();
    void toggleToolBarCaption();

    void UpdateInterface();
    void UpdateStatusBar();
    void Form_Resize();
    void ModifyTray();
    // Shows or hides "Mute", its menu command and their separators after "SndEnabled".
    void applyMuteVisibility();
    // The chart's buffer and series after the devices shown changed (GraphFeed).
    void GraphChange2();
    void GraphChange();
    GraphFeed& graphFeed() const { return *m_graphFeed; }
    GraphLiteWG* graphChart() const { return m_graph; }

    // The tray form reports whether its icon exists; only then does a minimise hide the window.
    void setTrayAvailable(bool available) { m_trayAvailable = available; }
    // Brings the window back from the tray or the task bar (a second start of the program asks for this).
    void restoreAndRaise();

    DeviceGrid* grid() const { return m_grid; }
    StatusStrip* statusStrip() const { return m_status; }
    SplitterBar* splitter() const { return m_splitter; }
    QToolBar* toolBar() const { return m_toolBar; }
    QComboBox* eventList() const { return m_eventList; }
    QWidget* chart() const { return m_chart; }
    QWidget* clientArea() const { return m_client; }
    const MainWindowActions& actions() const { return m_actions; }
    // "WindState" as it will be written at unload: 0 normal, 1 minimised, 2 maximised.
    int savedWindowState() const { return m_savedWindowState; }
    Qt::WindowStates restoreState() const { return m_restoreState; }
    int dividerTop() const;

    // EngineView
    void setCellText(int row, int column, const QString& text) override;
    void setCellBackground(int row, int column, std::int32_t colour) override;
    void setLamp(LampColour colour) override;
    void modifyTray() override;
    void showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) override;
    void setMuteEnabled(bool enabled) override;
    void modifyTrayIcon(const QString& picture, const QString& tooltip) override;
    void setTableRedraw(bool enabled) override;
    void updateGraphT() override;

signals:
    // Enabled states of start and stop after UpdateInterface, for the tray menu.
    void interfaceUpdated(bool startEnabled, bool stopEnabled);
    void trayRepaintRequested();
    void trayIconRequested(const QString& picture, const QString& tooltip);
    // A finished pass added a chart point (UpdateGraphT).
    void graphPointRequested();
    void balloonRequested(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs);
    // The unload sequence ran; the program ends (also when the window was hidden in the tray).
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void connectCommands();
    void applyPlacement(const WindowPlacement& placement);
    void applyToolBarCaptions();
    void nameControls();
    void showSessionProgress(int attempt, int limit);
    void unload();
    bool hasTrayIcon() const;
    int windowStateCode() const;

    Options& m_options;
    DeviceTable& m_devices;
    ObjectTable& m_objects;
    SettingsStore& m_store;
    ProgramHost& m_host;
    DialogLauncher& m_dialogs;

    QWidget* m_client = nullptr;
    QToolBar* m_toolBar = nullptr;
    DeviceGrid* m_grid = nullptr;
    SplitterBar* m_splitter = nullptr;
    QWidget* m_chart = nullptr;
    GraphLiteWG* m_graph = nullptr;
    std::unique_ptr<GraphFeed> m_graphFeed;
    QComboBox* m_eventList = nullptr;
    StatusStrip* m_status = nullptr;
    MainWindowActions m_actions;

    WindowPlacement m_placement;
    int m_savedWindowState = 2;
    Qt::WindowStates m_restoreState = Qt::WindowNoState;
    bool m_closeFromCode = false;
    bool m_closeFromSystem = false;
    bool m_unloaded = false;
    bool m_trayAvailable = false;
    bool m_loaded = false;
    bool m_loadFinished = false;
    bool m_systemClosePending = false;
    QElapsedTimer m_sessionClock;
};
