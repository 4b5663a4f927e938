#include "AccessibleNames.h"
#include "DeviceGrid.h"
#include "DialogLauncher.h"
#include "SingleInstance.h"
#include "StatusStrip.h"
#include "WidgetPrompts.h"
#include "WindowFixture.h"
#include "tst_ui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QAction* menuItem(MainWindow& w, const char* name) {
    return w.findChild<QAction*>(QLatin1String(name));
}

QAction* button(MainWindow& w, const char* key) {
    return w.actions().button(QLatin1String(key));
}

QString stored(const WindowFixture& f, const char* section, const char* key) {
    return f.home.store.value(QLatin1String(section), QLatin1String(key)).value_or(QStringLiteral("<missing>"));
}

} // namespace

void MainWindowTest::commandEnabling_data() {
    QTest::addColumn<bool>("withDevice");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<bool>("stopEnabled");

    QTest::newRow("no device") << false << false << false << false;
    QTest::newRow("no device, start asked") << false << true << false << false;
    QTest::newRow("stopped") << true << false << true << false;
    QTest::newRow("running") << true << true << false << true;
}

void MainWindowTest::commandEnabling() {
    QFETCH(bool, withDevice);
    QFETCH(bool, start);
    WindowFixture f;
    if (withDevice)
        f.addDevice(0x28, QStringLiteral("A"), 1);
    // "OnWhenStart" starts only when there is a device.
    f.options.OnWhenStart = start;
    MainWindow& w = f.open();
    QCOMPARE(f.host.on, withDevice && start);
    QTEST(menuItem(w, "mnuCStart")->isEnabled(), "startEnabled");
    QTEST(button(w, "Start")->isEnabled(), "startEnabled");
    QTEST(menuItem(w, "mnuCStop")->isEnabled(), "stopEnabled");
    QTEST(button(w, "Stop")->isEnabled(), "stopEnabled");
}

void MainWindowTest::loadSequence() {
    WindowFixture f;
    f.addSample();
    f.options.SaveLog = true;
    MainWindow& w = f.open();
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvalis "));
    QCOMPARE(w.minimumSize(), QSize(620, 470));
    QCOMPARE(f.host.calls.mid(0, 3), (QStringList{"load", "initializing", "stamp"}));
    QCOMPARE(f.host.events, QStringList{" - Программа загружена"});
    QCOMPARE(f.host.dataLog, QStringList{"Load"});
    QVERIFY(!f.host.on);
    QCOMPARE(w.grid()->rowCount(), 6);
    auto* list = w.findChild<QComboBox*>(QStringLiteral("List1"));
    QVERIFY(list);
    QCOMPARE(list->toolTip(), QStringLiteral("Лог текущего сеанса работы"));
    QCOMPARE(list->currentText(), QStringLiteral(" - Программа загружена"));
    QVERIFY(!menuItem(w, "mnuCStart")->icon().isNull());
    QVERIFY(!menuItem(w, "mnuCStop")->icon().isNull());
    QCOMPARE(menuItem(w, "mnuCStart")->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    QCOMPARE(menuItem(w, "mnuCStop")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(menuItem(w, "mnuCMute")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QVERIFY(!menuItem(w, "mnuCMute")->isEnabled());
    for (const char* key : {"Start", "Stop", "Mute", "Table", "Log", "Graph", "Setup", "objManager"})
        QVERIFY2(!button(w, key)->icon().isNull(), key);
    QCOMPARE(button(w, "objManager")->toolTip(), QStringLiteral("Открыть менеджер объектов"));
    QVERIFY(w.grid()->columnMenu());

    // Buttons are dispatched to the commands of the menu.
    button(w, "Graph")->trigger();
    button(w, "objManager")->trigger();
    button(w, "Setup")->trigger();
    menuItem(w, "mnuHlpAbout")->trigger();
    menuItem(w, "mnuHlpContents")->trigger();
    menuItem(w, "mnuHlpSearchForHelpOn")->trigger();
    QTest::mouseDClick(w.chart(), Qt::LeftButton);
    QCOMPARE(f.dialogs.opened,
             (QStringList{"graph", "objects ", "settings", "about", "help contents", "help search", "graph"}));

    // The window cannot be made smaller than 620 x 470.
    w.resize(300, 200);
    QCOMPARE(w.size(), QSize(620, 470));
}

void MainWindowTest::startAndStop() {
    WindowFixture f;
    f.addSample();
    f.options.SaveLog = true;
    MainWindow& w = f.open();
    QSignalSpy tray(&w, &MainWindow::trayRepaintRequested);
    f.host.calls.clear();
    menuItem(w, "mnuCStart")->trigger();
    QVERIFY(f.host.on);
    QCOMPARE(f.host.calls, (QStringList{"startPass", "stamp"}));
    QCOMPARE(f.host.events.last(), QStringLiteral(" - Начато наблюдение"));
    QCOMPARE(f.host.dataLog.last(), QStringLiteral("Start"));
    QCOMPARE(tray.count(), 1);

    f.host.view->setLamp(LampColour::Red);
    QCOMPARE(w.statusStrip()->lampColour(), QStringLiteral("Red"));
    f.host.calls.clear();
    button(w, "Stop")->trigger();
    QVERIFY(!f.host.on);
    QCOMPARE(f.host.calls, (QStringList{"stopWatchdog", "stamp"}));
    QCOMPARE(f.host.events.last(), QStringLiteral(" - Наблюдение остановлено"));
    QCOMPARE(f.host.dataLog.last(), QStringLiteral("Stop"));
    // Stopping puts the lamp out even after a red reading.
    QCOMPARE(w.statusStrip()->lampColour(), QString());
    QVERIFY(menuItem(w, "mnuCStart")->isEnabled());
}

void MainWindowTest::closeEndsProgram() {
    WindowFixture f;
    f.addSample();
    f.options.SaveLog = true;
    f.options.OnWhenStart = true;
    MainWindow& w = f.open();
    QVERIFY(f.host.on);
    f.host.calls.clear();
    QSignalSpy unloaded(&w, &MainWindow::unloaded);
    QVERIFY(w.close());
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!f.host.on);
    QVERIFY(f.host.closing);
    QCOMPARE(f.host.calls, (QStringList{"endSession", "stopSound", "save"}));
    QCOMPARE(f.host.dataLog.last(), QStringLiteral("Unload"));
    QCOMPARE(stored(f, "Options", "ShowLog"), QStringLiteral("True"));
    QCOMPARE(stored(f, "Options", "ShowToolBarCaption"), QStringLiteral("False"));
    QCOMPARE(stored(f, "ColumnsWidth", "ColWidth1"), QString::number(w.grid()->defaultWidthTwips(1)));
    QCOMPARE(stored(f, "Settings", "WindState"), QStringLiteral("0"));
    QCOMPARE(f.host.view, nullptr);
}

void MainWindowTest::closeAsMinimize() {
    WindowFixture f;
    f.addSample();
    f.options.OnWhenStart = true;
    f.options.ExitAsMinimize = true;
    MainWindow& w = f.open();
    w.setTrayAvailable(true);
    f.host.calls.clear();
    QVERIFY(!w.close());
    // Monitoring goes on, nothing is saved, and the window waits in the tray.
    QVERIFY(f.host.on);
    QVERIFY(f.host.calls.isEmpty());
    QVERIFY(w.isMinimized());
    QVERIFY(!w.isVisible());
    QCOMPARE(stored(f, "Settings", "WindState"), QStringLiteral("0"));

    menuItem(w, "mnuFExit")->trigger();
    QVERIFY(!f.host.on);
    QVERIFY(f.host.calls.contains(QStringLiteral("save")));
    QCOMPARE(stored(f, "Settings", "WindState"), QStringLiteral("1"));

    // Without "MinimizeToTray" the close box only minimises; the window stays in the task bar.
    WindowFixture g;
    g.options.ExitAsMinimize = true;
    g.options.MinimizeToTray = false;
    MainWindow& v = g.open(true);
    QVERIFY(!v.close());
    QCoreApplication::processEvents();
    QVERIFY(v.isMinimized());
    QVERIFY(v.isVisible());
}

void MainWindowTest::placementRoundTrip() {
    WindowFixture f;
    f.home.store.setValue(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("1500"));
    f.home.store.setValue(QStringLiteral("Settings"), QStringLiteral("MainTop"), QStringLiteral("1200"));
    f.home.store.setValue(QStringLiteral("Settings"), QStringLiteral("PicDivider"), QStringLiteral("2500"));
    f.setPlacement(0, 11100, 8010);
    MainWindow& w = f.open();
    QCOMPARE(w.geometry(), QRect(100, 80, 740, 534));
    QCOMPARE(w.dividerTop(), 2500);

    w.setGeometry(120, 90, 900, 600);
    QVERIFY(w.close());
    QCOMPARE(stored(f, "Settings", "MainLeft"), QStringLiteral("1800"));
    QCOMPARE(stored(f, "Settings", "MainTop"), QStringLiteral("1350"));
    QCOMPARE(stored(f, "Settings", "MainWidth"), QStringLiteral("13500"));
    QCOMPARE(stored(f, "Settings", "MainHeight"), QStringLiteral("9000"));
    QCOMPARE(stored(f, "Settings", "WindState"), QStringLiteral("0"));
    QCOMPARE(stored(f, "Settings", "PicDivider"), QStringLiteral("2500"));
}

void MainWindowTest::maximisedCloseKeepsNormalPlacement() {
    WindowFixture f;
    f.home.store.setValue(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("777"));
    f.home.store.setValue(QStringLiteral("Settings"), QStringLiteral("WindState"), QStringLiteral("junk"));
    MainWindow& w0 = f.open();
    // An unreadable state falls back to maximised.
    QVERIFY(w0.isMaximized());
    QVERIFY(w0.close());
    QCOMPARE(stored(f, "Settings", "MainLeft"), QStringLiteral("777"));
    QCOMPARE(stored(f, "Settings", "WindState"), QStringLiteral("2"));
}

void MainWindowTest::viewTogglesAndCaptions() {
    WindowFixture f;
    MainWindow& w = f.open();
    const QStringList tags = {"Пуск", "Стоп", "Сигнал", "Таблица", "Лог", "График", "Настройка", "Объекты"};
    auto captions = [&] {
        QStringList texts;
        for (QAction* b : w.actions().buttons) {
            if (!b->isSeparator())
                texts << b->text();
        }
        return texts;
    };
    QCOMPARE(captions(), QStringList(8, QString()));
    QCOMPARE(w.toolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    menuItem(w, "mnuVTCaption")->trigger();
    QCOMPARE(captions(), tags);
    QCOMPARE(w.toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(menuItem(w, "mnuVTCaption")->isChecked());

    button(w, "Table")->trigger();
    QVERIFY(!f.options.ShowTable);
    QVERIFY(!w.grid()->isVisibleTo(&w));
    QVERIFY(!menuItem(w, "mnuVTable")->isChecked());
    button(w, "Log")->trigger();
    QVERIFY(!f.options.ShowLog);
    QVERIFY(!w.eventList()->isVisibleTo(&w));
    menuItem(w, "mnuVToolBar")->trigger();
    QVERIFY(!w.toolBar()->isVisibleTo(&w));
    menuItem(w, "mnuVStatusBar")->trigger();
    QVERIFY(!w.statusStrip()->isVisibleTo(&w));
    // The toggles change memory only; the store gets them when the window closes.
    QCOMPARE(stored(f, "Options", "ShowTable"), QStringLiteral("<missing>"));
    QVERIFY(w.close());
    QCOMPARE(stored(f, "Options", "ShowTable"), QStringLiteral("False"));
    QCOMPARE(stored(f, "Options", "ShowLog"), QStringLiteral("False"));
    QCOMPARE(stored(f, "Options", "ShowToolBar"), QStringLiteral("False"));
    QCOMPARE(stored(f, "Options", "ShowStatusBar"), QStringLiteral("False"));
    QCOMPARE(stored(f, "Options", "ShowToolBarCaption"), QStringLiteral("True"));
}

void MainWindowTest::muteHiddenWithoutSound() {
    {
        WindowFixture f;
        f.options.SndEnabled = false;
        MainWindow& w = f.open();
        QVERIFY(!button(w, "Mute")->isVisible());
        QVERIFY(!w.actions().muteSeparator->isVisible());
        QVERIFY(!menuItem(w, "mnuCMute")->isVisible());
        QVERIFY(!menuItem(w, "mnuCBar0")->isVisible());
        QVERIFY(menuItem(w, "mnuCBar1")->isVisible());
    }
    WindowFixture f;
    MainWindow& w = f.open();
    QVERIFY(button(w, "Mute")->isVisible());
    f.host.view->setMuteEnabled(true);
    QVERIFY(menuItem(w, "mnuCMute")->isEnabled());
    QVERIFY(button(w, "Mute")->isEnabled());
    button(w, "Mute")->trigger();
    QVERIFY(f.host.calls.contains(QStringLiteral("stopSound")));
    QVERIFY(!menuItem(w, "mnuCMute")->isEnabled());
    QVERIFY(!button(w, "Mute")->isEnabled());
}

void MainWindowTest::secondStartRestoresWindow() {
    WindowFixture f;
    MainWindow& w = f.open();
    w.setTrayAvailable(true);
    const QString name = QStringLiteral("orvalis-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(name);
    QVERIFY(first.listen());
    QObject::connect(&first, &SingleInstance::activationRequested, &w, &MainWindow::restoreAndRaise);
    w.showMinimized();
    QTRY_VERIFY(!w.isVisible());

    SingleInstance second(name);
    QVERIFY(second.activateRunning());
    QTRY_VERIFY(w.isVisible());
    QVERIFY(!w.isMinimized());
}

void MainWindowTest::minimiseToTray() {
    {
        WindowFixture f;
        MainWindow& w = f.open();
        w.setTrayAvailable(true);
        w.showMinimized();
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.savedWindowState(), 1);
        QCOMPARE(w.restoreState(), Qt::WindowNoState);
    }
    {
        // "StartMinimized" (or the MINIMIZE switch) with a tray icon starts in the tray.
        WindowFixture f;
        f.options.StartMinimized = true;
        MainWindow& w = f.open(true);
        QVERIFY(w.isMinimized());
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(w.close());
        QCOMPARE(f.home.store.value(QStringLiteral("Settings"), QStringLiteral("WindState")), QStringLiteral("1"));
    }
    {
        // Started minimised from a maximised placement: the tray brings it back maximised.
        WindowFixture f;
        f.setPlacement(2, 12000, 9000);
        f.options.StartMinimized = true;
        MainWindow& w = f.open(true);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.restoreState(), Qt::WindowMaximized);
        w.restoreAndRaise();
        QVERIFY(w.isVisible());
        QVERIFY(w.isMaximized());
        QVERIFY(!w.isMinimized());
    }
    // Without the tray icon, or with "MinimizeToTray" off, a minimised window stays in the task bar.
    for (const bool trayIcon : {false, true}) {
        WindowFixture f;
        f.options.TrayIconEnabled = trayIcon;
        f.options.MinimizeToTray = !trayIcon;
        MainWindow& w = f.open();
        w.setTrayAvailable(true);
        w.showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(w.isVisible());
        QVERIFY(w.isMinimized());
    }
}

void MainWindowTest::engineViewWritesCells() {
    WindowFixture f;
    f.addSample();
    MainWindow& w = f.open();
    QCOMPARE(f.host.view, static_cast<EngineView*>(&w));
    const int row = f.devices[1].GridRow;
    f.host.view->setCellText(row, TableColumn::Value, QStringLiteral("23.5000"));
    f.host.view->setCellBackground(row, TableColumn::Value, EngineColour::AlarmRed);
    QCOMPARE(w.grid()->cellText(row, 5), QStringLiteral("23.5000"));
    QCOMPARE(w.grid()->cellBackground(row, 5), QColor(255, 0, 0));
    // A record without a row is ignored.
    f.host.view->setCellText(0, TableColumn::Value, QStringLiteral("x"));
    f.host.view->setLamp(LampColour::Green);
    QCOMPARE(w.statusStrip()->lampColour(), QStringLiteral("Green"));
    f.host.view->setLamp(LampColour::Blank);
    QCOMPARE(w.statusStrip()->lampColour(), QString());
}

void MainWindowTest::sessionRetriesInStatusBar() {
    WindowFixture f;
    f.options.PortType = 5;
    f.options.Port = 2;
    MainWindow& w = f.open();
    QVERIFY(f.host.sessionProgress);
    QCOMPARE(w.statusStrip()->activityText(), QString());
    // Every retry of the adapter's start shows what is tried and how far it got.
    f.host.sessionProgress(1, 300);
    f.host.sessionProgress(12, 300);
    const QString text = w.statusStrip()->activityText();
    QVERIFY2(text.contains(QStringLiteral("DS9097U на Com 2")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("попытка 12 из 300")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("прошло 0 с")), qPrintable(text));
    QVERIFY(w.statusStrip()->accessibleDescription().contains(text));
    // Opened or given up: the panel is cleared.
    f.host.sessionFinished();
    QCOMPARE(w.statusStrip()->activityText(), QString());
}

void MainWindowTest::minimisedMaximisedComesBackMaximised() {
    WindowFixture f;
    f.setPlacement(2, 12000, 9000);
    f.options.ExitAsMinimize = true;
    {
        MainWindow& w = f.open(true);
        QVERIFY(w.isMaximized());
        // The close box only minimises into the tray; the tray's exit then ends the program.
        QVERIFY(!w.close());
        QVERIFY(w.isMinimized());
        w.exitProgram();
        QCOMPARE(stored(f, "Settings", "WindState"), QStringLiteral("1"));
    }
    // The next start comes back minimised, and from there to the maximised window it was.
    f.window.reset();
    MainWindow& w = f.open(true);
    QVERIFY(w.isMinimized());
    QCOMPARE(w.restoreState(), Qt::WindowMaximized);
    w.restoreAndRaise();
    QVERIFY(w.isMaximized());
    QVERIFY(!w.isMinimized());
    w.exitProgram();
    QCOMPARE(stored(f, "Settings", "WindState"), QStringLiteral("2"));
}

void MainWindowTest::systemCloseUnloadsOnce() {
    // A close from the system is never turned into a minimise, even in the tray, and unloads once.
    WindowFixture f;
    f.options.ExitAsMinimize = true;
    f.options.SaveLog = true;
    MainWindow& w = f.open(true);
    QVERIFY(!w.close());
    QTRY_VERIFY(!w.isVisible());
    QSignalSpy unloaded(&w, &MainWindow::unloaded);
    w.systemClose();
    QCOMPARE(unloaded.count(), 1);
    QCOMPARE(f.host.dataLog.count(QStringLiteral("Unload")), 1);
    w.systemClose();
    QCOMPARE(unloaded.count(), 1);
    QCOMPARE(f.host.dataLog.count(QStringLiteral("Unload")), 1);
    QCOMPARE(f.host.calls.count(QStringLiteral("save")), 1);

    // Asked while the window still loads (a box of the load is open), the close waits for the load's end.
    WindowFixture g;
    g.options.SaveLog = true;
    g.window = std::make_unique<MainWindow>(
        MainWindow::Context{g.options, g.devices, g.objects, g.home.store, g.host, g.dialogs});
    QSignalSpy gone(g.window.get(), &MainWindow::unloaded);
    g.window->systemClose();
    QCOMPARE(gone.count(), 0);
    g.window->load();
    QCOMPARE(gone.count(), 1);
    QCOMPARE(g.host.dataLog, (QStringList{"Load", "Unload"}));
}

void MainWindowTest::placeholderNotices_data() {
    QTest::addColumn<int>("notice");
    QTest::addColumn<QString>("text");
    using N = StubDialogLauncher::Notice;
    QTest::newRow("settings") << int(N::Settings) << QStringLiteral("Окно настройки программы пока недоступно.");
    QTest::newRow("object manager") << int(N::ObjectManager) << QStringLiteral("Менеджер объектов пока недоступен.");
    QTest::newRow("graph") << int(N::GraphSettings) << QStringLiteral("Окно настройки графика пока недоступно.");
    QTest::newRow("help") << int(N::HelpContents) << QStringLiteral("Справка пока недоступна.");
    QTest::newRow("help search") << int(N::HelpSearch) << QStringLiteral("Поиск по справке пока недоступен.");
}

void MainWindowTest::placeholderNotices() {
    QFETCH(int, notice);
    QTEST(StubDialogLauncher::noticeText(StubDialogLauncher::Notice(notice)), "text");
}

void MainWindowTest::questionBoxSpeaksRussian() {
    // The real box, answered by clicking the button that reads "Нет".
    QStringList captions;
    QTimer::singleShot(0, [&captions] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton* b : box->buttons())
            captions << b->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == QStringLiteral("Нет"))
                b->click();
        }
    });
    WidgetPrompts prompts;
    QCOMPARE(prompts.message(nullptr, QStringLiteral("Удалить?"), MessageIcon::Question, Prompts::Buttons::YesNoCancel),
             Prompts::Answer::No);
    captions.sort();
    QCOMPARE(captions, (QStringList{"Да", "Нет", "Отмена"}));
}

void MainWindowTest::partsOfControlsNamed() {
    AccessibleNamer namer;
    qApp->installEventFilter(&namer);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("&Порт:"), &dialog);
    auto* labelled = new QComboBox(&dialog);
    label->setBuddy(labelled);
    auto* editable = new QComboBox(&dialog);
    editable->setEditable(true);
    editable->setToolTip(QStringLiteral("Формат даты"));
    auto* bare = new QComboBox(&dialog);
    auto* named = new QComboBox(&dialog);
    named->setAccessibleName(QStringLiteral("Канал"));
    auto* bar = new QToolBar(&dialog);
    bar->addAction(QStringLiteral("Создать"));
    for (QWidget* w : std::initializer_list<QWidget*>{label, labelled, editable, bare, named, bar})
        layout->addWidget(w);
    dialog.show();
    qApp->removeEventFilter(&namer);

    QCOMPARE(labelled->accessibleName(), QStringLiteral("Порт"));
    QCOMPARE(labelled->view()->accessibleName(), QStringLiteral("Порт: список"));
    QCOMPARE(editable->lineEdit()->accessibleName(), QStringLiteral("Формат даты"));
    QCOMPARE(editable->view()->accessibleName(), QStringLiteral("Формат даты: список"));
    QCOMPARE(bare->view()->accessibleName(), QStringLiteral("Список"));
    QCOMPARE(named->view()->accessibleName(), QStringLiteral("Канал: список"));
    auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(more);
    QVERIFY(!more->accessibleName().isEmpty());
}

void MainWindowTest::controlsHaveAccessibleNames() {
    WindowFixture f;
    f.addSample();
    f.options.SndEnabled = true;
    MainWindow& w = f.open();
    // Tool-bar buttons are named by their tooltips, with or without captions.
    for (const bool captions : {false, true}) {
        if (captions)
            w.toggleToolBarCaption();
        for (QAction* b : w.actions().buttons) {
            if (b->isSeparator())
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w.toolBar()->widgetForAction(b));
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), b->toolTip());
        }
    }
    // Every control of the window reads with a name, also those hidden for now (the tool bar's overflow button).
    const QSet<QAccessible::Role> controls = {QAccessible::PushButton, QAccessible::ButtonMenu, QAccessible::ComboBox,
                                              QAccessible::Table,      QAccessible::List,       QAccessible::CheckBox,
                                              QAccessible::ToolBar,    QAccessible::StatusBar};
    QStringList unnamed;
    std::function<void(QAccessibleInterface*, const QString&)> walk = [&](QAccessibleInterface* a,
                                                                          const QString& path) {
        if (!a)
            return;
        const QString here = path + QLatin1Char('/') + QString::number(int(a->role()), 16);
        if (controls.contains(a->role()) && a->text(QAccessible::Name).trimmed().isEmpty() && !a->state().invisible)
            unnamed << here;
        for (int i = 0; i < a->childCount(); ++i)
            walk(a->child(i), here);
    };
    walk(QAccessible::queryAccessibleInterface(&w), QString());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' '))));

    // The lamp reads as its state.
    auto* lamp = w.statusStrip()->findChild<QWidget*>(QStringLiteral("PictLamp"));
    QVERIFY(lamp);
    const QString out = lamp->accessibleName();
    QVERIFY(!out.isEmpty());
    w.setLamp(LampColour::Red);
    QVERIFY(lamp->accessibleName() != out);
    QVERIFY(!lamp->accessibleName().isEmpty());
    w.setLamp(LampColour::Blank);
    QCOMPARE(lamp->accessibleName(), out);
}
