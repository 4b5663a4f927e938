#include "MainWindow.h"

#include "DeviceGrid.h"
#include "DialogLauncher.h"
#include "FormLayout.h"
#include "GraphFeed.h"
#include "GraphLiteWG.h"
#include "Options.h"
#include "Pictures.h"
#include "ProgramHost.h"
#include "SettingsStore.h"
#include "SplitterBar.h"
#include "StatusStrip.h"
#include "Twips.h"
#include "UiLog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QSessionManager>
#include <QToolBar>
#include <QToolButton>

MainWindow::MainWindow(const Context& c, QWidget* parent)
    : QMainWindow(parent)
    , m_options(c.options)
    , m_devices(c.devices)
    , m_objects(c.objects)
    , m_store(c.store)
    , m_host(c.host)
    , m_dialogs(c.dialogs) {
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Orvalis "));
    setWindowIcon(Pictures::programIcon());
    buildWidgets();
    connectCommands();
    m_host.attachView(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { m_closeFromSystem = true; });
}

MainWindow::~MainWindow() {
    m_host.attachView(nullptr);
}

void MainWindow::buildWidgets() {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client);
    m_client->installEventFilter(this);

    m_toolBar = new QToolBar(m_client);
    m_toolBar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(24, 24));

    m_grid = new DeviceGrid(m_devices, m_objects, m_store, m_client);

    m_graph = new GraphLiteWG(m_client);
    m_graph->setObjectName(QStringLiteral("GraphLiteWG1"));
    m_graph->setBorderStyle(1);
    m_chart = m_graph;
    m_graphFeed = std::make_unique<GraphFeed>(*m_graph, m_devices, m_options, m_store);
    m_graphFeed->setStampClock([this] { return m_host.stampTime(); });
    m_graphFeed->setChangesOnlyListener([this](bool changesOnly) { m_host.setGraphChangesOnly(changesOnly); });

    m_splitter = new SplitterBar(m_client);
    m_splitter->setObjectName(QStringLiteral("picDivider"));

    m_eventList = new QComboBox(m_client);
    m_eventList->setObjectName(QStringLiteral("List1"));
    m_eventList->setEditable(false);
    m_eventList->setToolTip(QStringLiteral("Лог текущего сеанса работы"));
    if (QAbstractItemModel* model = m_host.eventListModel()) {
        m_eventList->setModel(model);
        // The newest line is the list's displayed text.
        auto showNewest = [this] { m_eventList->setCurrentIndex(m_eventList->count() - 1); };
        connect(model, &QAbstractItemModel::rowsInserted, this, showNewest);
        connect(model, &QAbstractItemModel::rowsRemoved, this, showNewest);
        connect(model, &QAbstractItemModel::modelReset, this, showNewest);
        showNewest();
    }

    m_status = new StatusStrip(m_client);
    m_actions = MainWindowActions::build(this, m_toolBar);
    nameControls();
}

void MainWindow::nameControls() {
    // Controls without a caption of their own are named for assistive technology: a button by its tooltip (its
    // caption can be switched off), the list by its tooltip, the panes by what they show.
    for (QAction* b : m_actions.buttons) {
        if (b->isSeparator())
            continue;
        if (QWidget* w = m_toolBar->widgetForAction(b))
            w->setAccessibleName(b->toolTip());
    }
    m_toolBar->setAccessibleName(QStringLiteral("Панель инструментов"));
    // The tool bar's own button for the buttons a narrow window cannot show.
    if (auto* more = m_toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("Другие кнопки панели инструментов"));
    m_eventList->setAccessibleName(m_eventList->toolTip());
    m_grid->setAccessibleName(QStringLiteral("Таблица"));
    m_chart->setAccessibleName(QStringLiteral("График"));
    m_splitter->setAccessibleName(QStringLiteral("Граница таблицы и графика"));
}

void MainWindow::connectCommands() {
    const MainWindowActions& a = m_actions;
    connect(a.mnuFExit, &QAction::triggered, this, &MainWindow::exitProgram);
    connect(a.mnuCStart, &QAction::triggered, this, &MainWindow::startMonitoring);
    connect(a.mnuCStop, &QAction::triggered, this, &MainWindow::stopMonitoring);
    connect(a.mnuCMute, &QAction::triggered, this, &MainWindow::silence);
    connect(a.mnuCSetup, &QAction::triggered, this, &MainWindow::openSettings);
    connect(a.mnuCObjManager, &QAction::triggered, this, [this] { openObjectManager(); });
    connect(a.mnuVTable, &QAction::triggered, this, &MainWindow::toggleTable);
    connect(a.mnuVLog, &QAction::triggered, this, &MainWindow::toggleLog);
    connect(a.mnuVGraph, &QAction::triggered, this, &MainWindow::openGraphSettings);
    connect(a.mnuVToolBar, &QAction::triggered, this, &MainWindow::toggleToolBar);
    connect(a.mnuVTCaption, &QAction::triggered, this, &MainWindow::toggleToolBarCaption);
    connect(a.mnuVStatusBar, &QAction::triggered, this, &MainWindow::toggleStatusBar);
    connect(a.mnuHlpContents, &QAction::triggered, this, [this] { m_dialogs.showHelpContents(this); });
    connect(a.mnuHlpSearchForHelpOn, &QAction::triggered, this, [this] { m_dialogs.showHelpSearch(this); });
    connect(a.mnuHlpAbout, &QAction::triggered, this, &MainWindow::openAbout);

    // A button is dispatched by its key to the routine of the menu command.
    const QList<std::pair<const char*, void (MainWindow::*)()>> dispatch = {
        {"Start", &MainWindow::startMonitoring}, {"Stop", &MainWindow::stopMonitoring},
        {"Mute", &MainWindow::silence},          {"Table", &MainWindow::toggleTable},
        {"Log", &MainWindow::toggleLog},         {"Graph", &MainWindow::openGraphSettings},
        {"Setup", &MainWindow::openSettings},
    };
    for (const auto& [key, slot] : dispatch)
        connect(a.button(QLatin1String(key)), &QAction::triggered, this, slot);
    connect(a.button(QStringLiteral("objManager")), &QAction::triggered, this, [this] { openObjectManager(); });

    connect(m_splitter, &SplitterBar::dragFinished, this, &MainWindow::Form_Resize);
    connect(m_grid, &DeviceGrid::objectManagerRequested, this, &MainWindow::openObjectManager);
    connect(m_graph, &GraphLiteWG::DblClick, this, &MainWindow::openGraphSettings);
    connect(m_grid, &DeviceGrid::deviceRowRefreshed, this, [this](int n) {
        if (m_options.ShowGraphT) {
            GraphChange();
            m_graph->Refresh();
        }
        if (m_options.TrayIconEnabled && !m_devices[n].Enabled)
            ModifyTray();
        if (m_devices[n].Enabled)
            m_host.checkDeviceAlarms(n);
    });
    connect(m_grid, &DeviceGrid::objectRowRefreshed, this, [this](int n) { m_host.checkObjectAlarms(n); });
}

void MainWindow::load() {
    setMinimumSize(MinimumWidth, MinimumHeight);
    m_actions.mnuCStart->setIcon(QIcon(Pictures::playTriangle()));
    m_actions.mnuCStop->setIcon(QIcon(Pictures::stopSquare()));

    m_placement = WindowPlacement::load(m_store);
    applyPlacement(m_placement);
    m_savedWindowState = m_placement.WindState;
    m_restoreState = m_placement.restoreState == 2 ? Qt::WindowMaximized : Qt::WindowNoState;

    m_host.loadDeviceSettings();
    m_grid->FillTable();

    m_toolBar->setVisible(m_options.ShowToolBar);
    m_status->setVisible(m_options.ShowStatusBar);
    m_status->setAllPanelsOn();
    m_eventList->setVisible(m_options.ShowLog);
    m_grid->setVisible(m_options.ShowTable);

    m_actions.mnuVLog->setChecked(m_options.ShowLog);
    m_actions.mnuVTable->setChecked(m_options.ShowTable);
    m_actions.mnuVStatusBar->setChecked(m_options.ShowStatusBar);
    m_actions.mnuVToolBar->setChecked(m_options.ShowToolBar);
    m_actions.mnuVTCaption->setChecked(m_options.ShowToolBarCaption);

    for (QAction* b : m_actions.buttons) {
        const QString key = b->property("key").toString();
        if (!key.isEmpty())
            b->setIcon(Pictures::toolBarImage(key));
    }
    applyToolBarCaptions();
    applyMuteVisibility();

    m_loaded = true;
    if (m_options.StartMinimized || m_savedWindowState == 1) {
        // The state from before the minimise first, so the window comes back maximised when it was.
        if (m_restoreState & Qt::WindowMaximized)
            setWindowState(Qt::WindowMaximized);
        showMinimized();
    } else if (m_savedWindowState == 2) {
        showMaximized();
    } else {
        show();
    }
    Form_Resize();

    if (m_options.ShowGraphT) {
        m_graphFeed->GraphInit();
        GraphChange2();
        GraphChange();
    }

    // The retries of the adapter's start show in the status bar until the session opens or the start gives up.
    m_host.watchSessionStart([this](int attempt, int limit) { showSessionProgress(attempt, limit); },
                             [this] { m_status->setActivityText(QString()); });
    m_sessionClock.start();
    m_host.initializing();
    if (m_options.TrayIconEnabled) {
        ModifyTray();
        // A start minimised came before the icon was there to take the window; it goes into the tray now.
        if (windowState() & Qt::WindowMinimized)
            Form_Resize();
    }
    UpdateStatusBar();
    UpdateInterface();
    m_host.stampNow();
    m_host.updateLog(QStringLiteral(" - Программа загружена"));
    if (m_options.SaveLog)
        m_host.writeDataLog(QStringLiteral("Load"));
    if (Tables::lastIndex(m_devices) >= 1 && m_options.OnWhenStart)
        startMonitoring();
    m_grid->buildColumnMenu();
    qCDebug(lcUi) << "main window loaded with" << Tables::lastIndex(m_devices) << "devices";
    m_loadFinished = true;
    if (m_systemClosePending)
        systemClose();
}

void MainWindow::showSessionProgress(int attempt, int limit) {
    // A new start (the settings dialog opens the session again) counts its time from its first retry.
    if (attempt <= 1 || !m_sessionClock.isValid())
        m_sessionClock.start();
    const qint64 seconds = m_sessionClock.elapsed() / 1000;
    m_status->setActivityText(QStringLiteral("Подключение к адаптеру %1: попытка %2 из %3, прошло %4 с")
                                  .arg(StatusStrip::adapterText(m_options, QStringLiteral("?")))
                                  .arg(attempt)
                                  .arg(limit)
                                  .arg(seconds));
}

void MainWindow::applyPlacement(const WindowPlacement& p) {
    const Twips tw = Twips::forWidget(this);
    setGeometry(tw.toPixels(p.MainLeft), tw.toPixels(p.MainTop), tw.toPixels(p.MainWidth), tw.toPixels(p.MainHeight));
    m_splitter->setTopTwips(p.PicDivider);
}

void MainWindow::applyToolBarCaptions() {
    for (QAction* b : m_actions.buttons) {
        if (b->isSeparator())
            continue;
        const QString tag = b->property("tag").toString();
        b->setText(m_options.ShowToolBarCaption ? tag : QString());
    }
    m_toolBar->setToolButtonStyle(m_options.ShowToolBarCaption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    m_toolBar->update();
}

void MainWindow::applyMuteVisibility() {
    const bool on = m_options.SndEnabled;
    m_actions.button(QStringLiteral("Mute"))->setVisible(on);
    m_actions.muteSeparator->setVisible(on);
    m_actions.mnuCMute->setVisible(on);
    m_actions.mnuCBar0->setVisible(on);
}

void MainWindow::UpdateInterface() {
    const bool hasDevice = Tables::lastIndex(m_devices) >= 1;
    const bool on = m_host.monitoringOn();
    const bool startEnabled = hasDevice && !on;
    const bool stopEnabled = hasDevice && on;
    m_actions.mnuCStart->setEnabled(startEnabled);
    m_actions.button(QStringLiteral("Start"))->setEnabled(startEnabled);
    m_actions.mnuCStop->setEnabled(stopEnabled);
    m_actions.button(QStringLiteral("Stop"))->setEnabled(stopEnabled);
    if (m_options.TrayIconEnabled)
        emit interfaceUpdated(startEnabled, stopEnabled);
}

void MainWindow::UpdateStatusBar() {
    m_status->UpdateStatusBar(m_options, m_host.monitoringOn());
}

void MainWindow::ModifyTray() {
    emit trayRepaintRequested();
}

void MainWindow::startMonitoring() {
    if (m_host.monitoringOn() || Tables::lastIndex(m_devices) < 1)
        return;
    m_host.setMonitoringOn(true);
    UpdateInterface();
    UpdateStatusBar();
    m_host.startPass();
    ModifyTray();
    m_host.stampNow();
    m_host.updateLog(QStringLiteral(" - Начато наблюдение"));
    if (m_options.SaveLog)
        m_host.writeDataLog(QStringLiteral("Start"));
}

void MainWindow::stopMonitoring() {
    if (!m_host.monitoringOn())
        return;
    m_host.stopWatchdog();
    m_host.setMonitoringOn(false);
    UpdateStatusBar();
    UpdateInterface();
    ModifyTray();
    m_host.stampNow();
    m_host.updateLog(QStringLiteral(" - Наблюдение остановлено"));
    if (m_options.SaveLog)
        m_host.writeDataLog(QStringLiteral("Stop"));
}

void MainWindow::silence() {
    m_host.stopSound();
    setMuteEnabled(false);
}

void MainWindow::openSettings() {
    m_dialogs.showSettings(this);
    UpdateStatusBar();
    ModifyTray();
    if (!m_options.SndEnabled)
        silence();
}

void MainWindow::openObjectManager(const QString& startNodeKey) {
    m_dialogs.showObjectManager(this, startNodeKey);
}

void MainWindow::openGraphSettings() {
    m_dialogs.showGraphSettings(this);
}

void MainWindow::openAbout() {
    m_dialogs.showAbout(this);
}

void MainWindow::exitProgram() {
    m_closeFromCode = true;
    close();
    m_closeFromCode = false;
}

void MainWindow::systemClose() {
    if (!m_loadFinished) {
        m_systemClosePending = true;
        return;
    }
    m_closeFromSystem = true;
    close();
}

void MainWindow::toggleTable() {
    m_options.ShowTable = !m_options.ShowTable;
    m_grid->setVisible(m_options.ShowTable);
    m_actions.mnuVTable->setChecked(m_options.ShowTable);
    Form_Resize();
}

void MainWindow::toggleLog() {
    m_options.ShowLog = !m_eventList->isVisibleTo(m_client);
    m_eventList->setVisible(m_options.ShowLog);
    m_actions.mnuVLog->setChecked(m_options.ShowLog);
    Form_Resize();
}

void MainWindow::toggleToolBar() {
    m_options.ShowToolBar = !m_options.ShowToolBar;
    m_toolBar->setVisible(m_options.ShowToolBar);
    m_actions.mnuVToolBar->setChecked(m_options.ShowToolBar);
    Form_Resize();
}

void MainWindow::toggleStatusBar() {
    m_options.ShowStatusBar = !m_options.ShowStatusBar;
    m_status->setVisible(m_options.ShowStatusBar);
    m_actions.mnuVStatusBar->setChecked(m_options.ShowStatusBar);
    Form_Resize();
}

void MainWindow::toggleToolBarCaption() {
    m_options.ShowToolBarCaption = !m_options.ShowToolBarCaption;
    applyToolBarCaptions();
    m_actions.mnuVTCaption->setChecked(m_options.ShowToolBarCaption);
    Form_Resize();
}

int MainWindow::dividerTop() const {
    return m_splitter->topTwips();
}

int MainWindow::windowStateCode() const {
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

bool MainWindow::hasTrayIcon() const {
    return m_options.TrayIconEnabled && m_trayAvailable;
}

void MainWindow::Form_Resize() {
    const bool minimised = windowState() & Qt::WindowMinimized;
    if (!minimised) {
        const Twips tw = Twips::forWidget(this);
        const int toolBarPx = m_toolBar->sizeHint().height();
        FormLayout::Input in;
        in.clientWidth = tw.toTwips(m_client->width());
        in.clientHeight = tw.toTwips(m_client->height());
        in.toolBarHeight = m_options.ShowToolBar ? tw.toTwips(toolBarPx) : 0;
        in.statusBarOwnHeight = tw.toTwips(m_status->sizeHint().height());
        in.statusBarHeight = m_options.ShowStatusBar ? in.statusBarOwnHeight : 0;
        in.eventListHeight = tw.toTwips(m_eventList->sizeHint().height());
        // The stored top stays as the user left it; a window too small for it shows the splitter within reach.
        in.dividerTop = FormLayout::clampTop(m_splitter->topTwips(), in.clientHeight);
        in.showTable = m_options.ShowTable;
        in.showLog = m_options.ShowLog;
        const FormLayout::Result r = FormLayout::compute(in);

        m_toolBar->setGeometry(0, 0, m_client->width(), toolBarPx);
        if (r.splitter)
            m_splitter->setGeometry(tw.toPixels(*r.splitter));
        if (r.statusBar)
            m_status->setGeometry(tw.toPixels(*r.statusBar));
        m_status->setWindowNormal(windowStateCode() == 0);
        m_status->PaintStatusBar();
        m_splitter->setVisible(r.splitterVisible);
        if (r.table)
            m_grid->setGeometry(tw.toPixels(*r.table));
        if (r.chart)
            m_chart->setGeometry(tw.toPixels(*r.chart));
        if (r.eventList)
            m_eventList->setGeometry(tw.toPixels(*r.eventList));
        // The splitter lies over the top of the chart when the event list is shown.
        m_splitter->raise();
        m_restoreState = windowState() & Qt::WindowMaximized ? Qt::WindowMaximized : Qt::WindowNoState;
        m_chart->update();
    }
    m_savedWindowState = windowStateCode();
    if (minimised && m_options.MinimizeToTray && hasTrayIcon()) {
        // Qt shows the window again right after a minimise; hide it once that is done, unless the tray went away
        // meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if ((windowState() & Qt::WindowMinimized) && hasTrayIcon())
                    hide();
            },
            Qt::QueuedConnection);
    }
}

void MainWindow::restoreAndRaise() {
    if (m_restoreState & Qt::WindowMaximized)
        showMaximized();
    else
        showNormal();
    raise();
    activateWindow();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize)
        Form_Resize();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_loaded)
        Form_Resize();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_unloaded) {
        event->accept();
        return;
    }
    const bool wasOn = m_host.monitoringOn();
    if (wasOn)
        m_host.setMonitoringOn(false);
    if (!m_closeFromCode && !m_closeFromSystem && m_options.ExitAsMinimize) {
        m_host.setMonitoringOn(wasOn);
        event->ignore();
        showMinimized();
        if (m_options.MinimizeToTray && hasTrayIcon())
            hide();
        return;
    }
    unload();
    event->accept();
}

void MainWindow::unload() {
    m_unloaded = true;
    m_host.setClosing(true);
    m_placement.WindState = m_savedWindowState;
    const bool normal = windowStateCode() == 0;
    if (normal) {
        const Twips tw = Twips::forWidget(this);
        const QRect g = geometry();
        m_placement.MainLeft = tw.toTwips(g.x());
        m_placement.MainTop = tw.toTwips(g.y());
        m_placement.MainWidth = tw.toTwips(g.width());
        m_placement.MainHeight = tw.toTwips(g.height());
    }
    m_placement.PicDivider = m_splitter->topTwips();
    m_placement.restoreState = m_restoreState & Qt::WindowMaximized ? 2 : 0;
    m_placement.store(m_store, normal);
    m_options.storeViewOptions(m_store);
    m_host.endSession();
    if (m_options.SndEnabled)
        silence();
    m_grid->FlexGridLayot(QStringLiteral("save"));
    if (m_options.SaveLog)
        m_host.writeDataLog(QStringLiteral("Unload"));
    m_host.saveDeviceSettings();
    m_store.sync();
    m_host.attachView(nullptr);
    emit unloaded();
}

void MainWindow::setCellText(int row, int column, const QString& text) {
    m_grid->setCellText(row, column, text);
}

void MainWindow::setCellBackground(int row, int column, std::int32_t colour) {
    m_grid->setCellBackground(row, column, colour);
}

void MainWindow::setLamp(LampColour colour) {
    switch (colour) {
    case LampColour::Green:
        m_status->SetLamp(QStringLiteral("Green"));
        break;
    case LampColour::Red:
        m_status->SetLamp(QStringLiteral("Red"));
        break;
    case LampColour::Blank:
        m_status->SetLamp(QString());
        break;
    }
}

void MainWindow::modifyTray() {
    ModifyTray();
}

void MainWindow::showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) {
    emit balloonRequested(title, text, icon, timeoutMs);
}

void MainWindow::setMuteEnabled(bool enabled) {
    m_actions.mnuCMute->setEnabled(enabled);
    m_actions.button(QStringLiteral("Mute"))->setEnabled(enabled);
}

void MainWindow::modifyTrayIcon(const QString& picture, const QString& tooltip) {
    emit trayIconRequested(picture, tooltip);
}

void MainWindow::setTableRedraw(bool enabled) {
    // Nothing is drawn while the engine rewrites a column (it holds the UI thread), and the grid gathers the
    // changed cells into one notice when the event loop turns. Switching the grid's drawing off and on would
    // only repaint the whole of it, headers and scroll bars included, after every pass.
    Q_UNUSED(enabled);
}

void MainWindow::updateGraphT() {
    m_graphFeed->UpdateGraphT();
    emit graphPointRequested();
}

void MainWindow::GraphChange2() {
    m_graphFeed->GraphChange2();
}

void MainWindow::GraphChange() {
    m_graphFeed->GraphChange();
}
