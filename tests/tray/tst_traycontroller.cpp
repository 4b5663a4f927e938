#include "Pictures.h"
#include "SystemTrayBackend.h"
#include "TrayDigits.h"
#include "TrayFixture.h"
#include "TrayMenu.h"
#include "TrayPictures.h"
#include "tst_tray.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QtTest>

namespace {

QImage statePicture(const QString& name) {
    return TrayPictures::image(name).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void TrayControllerTest::initTestCase() {
    // Tooltips use the system's decimal sign.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TrayControllerTest::cleanupTestCase() {
    QLocale::setDefault(QLocale::c());
}

void TrayControllerTest::modifyTray_data() {
    QTest::addColumn<bool>("monitoring");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("character");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("toolTip");

    // The sample: device 1 "Воздух" in object 2 "Теплица", device 2 "Улица", device 3 "Почва" switched off.
    const QString idle = QStringLiteral("Orvalis: Бездействие");
    QTest::newRow("program state, idle") << false << 1 << 0 << 0 << 0.0f << "DS1820OFF" << idle;
    QTest::newRow("program state, monitoring")
        << true << 1 << 0 << 0 << 0.0f << "DS1820" << QStringLiteral("Orvalis: Наблюдение");
    QTest::newRow("device while idle") << false << 1 << 1 << 0 << 21.5f << "DS1820OFF" << idle;
    QTest::newRow("device temperature") << true << 1 << 1 << 0 << 21.5f << "" << QStringLiteral("Воздух: 21,5°C");
    QTest::newRow("device humidity") << true << 1 << 1 << 1 << 45.25f << "" << QStringLiteral("Воздух: 45,25%");
    QTest::newRow("object temperature") << true << 0 << 2 << 0 << -5.3f << "" << QStringLiteral("Теплица: -5,3°C");
    QTest::newRow("object humidity") << true << 0 << 2 << 1 << 61.0f << "" << QStringLiteral("Теплица: 61%");
    QTest::newRow("switched-off device while monitoring")
        << true << 1 << 3 << 0 << 20.0f << "SensorOFF" << QStringLiteral("Почва: Выкл.");
    QTest::newRow("read error") << true << 1 << 1 << 0 << -502.0f << "SensorError" << QStringLiteral("Orvalis: Ошибка");
    QTest::newRow("device did not answer")
        << true << 0 << 2 << 0 << -503.0f << "SensorError" << QStringLiteral("Orvalis: Ошибка");
    // Nothing measured yet: the icon stays as the idle window left it.
    QTest::newRow("no value yet") << true << 1 << 1 << 0 << -500.0f << "DS1820OFF" << idle;
    QTest::newRow("choice names no device")
        << true << 1 << 9 << 0 << 0.0f << "DS1820" << QStringLiteral("Orvalis: Наблюдение");
}

void TrayControllerTest::modifyTray() {
    QFETCH(bool, monitoring);
    QFETCH(int, type);
    QFETCH(int, number);
    QFETCH(int, character);
    QFETCH(float, value);
    QFETCH(QString, picture);
    QFETCH(QString, toolTip);

    TrayFixture f;
    f.addSample();
    f.openWithTray();
    QVERIFY(f.tray->trayLoaded());
    QVERIFY(f.backend->shown);
    QCOMPARE(f.tray->shownPicture(), QStringLiteral("DS1820OFF"));

    f.options.TrayIconObjectType = static_cast<std::int16_t>(type);
    f.options.TrayIconObjectNum = static_cast<std::int16_t>(number);
    f.options.TrayIconCharacter = static_cast<std::int16_t>(character);
    if (type == 1 && number <= 3) {
        f.devices[number].Temperature = value;
        f.devices[number].Humidity = value;
    } else if (type == 0) {
        f.objects[number].Temperature = value;
        f.objects[number].Humidity = value;
    }
    f.host.on = monitoring;
    f.window->ModifyTray();

    QCOMPARE(f.tray->shownPicture(), picture);
    QCOMPARE(f.backend->toolTip, toolTip);
    if (picture.isEmpty()) {
        const QImage expected = TrayDigits::withTransparency(TrayDigits::paint(
            value, character ? TrayDigits::Unit::Percent : TrayDigits::Unit::Celsius, 0xFFFFFFFF, 0xFF00007F));
        QCOMPARE(firstDifference(f.backend->image, expected), QString());
    } else {
        QCOMPARE(firstDifference(f.backend->image, statePicture(picture)), QString());
    }
}

void TrayControllerTest::roundedValueKeepsTooltip() {
    TrayFixture f;
    f.addSample();
    f.options.TrayIconObjectNum = 1;
    f.options.TrayIconRoundedValue = true;
    f.options.TrayIconForeColor = 0x0000FF; // red
    f.options.TrayIconBackColor = 0xC0C0C0; // light grey: transparent
    f.openWithTray();
    f.devices[1].Temperature = 23.6f;
    f.host.on = true;
    f.window->ModifyTray();
    QCOMPARE(f.backend->toolTip, QStringLiteral("Воздух: 23,6°C"));
    const QStringList twentyFour{
        "................", "............##..", "...........#..#.", "...........#..#.",
        "............##..", "................", "...###..#..#....", "......#.#..#....",
        "......#.#..#....", "......#.####....", ".....#.....#....", "....#......#....",
        "...#.......#....", "...####....#....", "................", "................",
    };
    QCOMPARE(firstDifference(f.backend->image, artImage(twentyFour, 0xFFFF0000, qRgba(0, 0, 0, 0))), QString());
}

void TrayControllerTest::engineStatePicture() {
    // The value engine names the error picture itself when the shown value has no source.
    TrayFixture f;
    f.addSample();
    f.openWithTray();
    f.host.view->modifyTrayIcon(QStringLiteral("SensorError"), QStringLiteral("Orvalis: Ошибка"));
    QCOMPARE(f.tray->shownPicture(), QStringLiteral("SensorError"));
    QCOMPARE(f.backend->toolTip, QStringLiteral("Orvalis: Ошибка"));
    QCOMPARE(firstDifference(f.backend->image, statePicture(QStringLiteral("SensorError"))), QString());
}

void TrayControllerTest::balloons() {
    TrayFixture f;
    f.addSample();
    f.openWithTray();
    f.host.view->showBalloon(QStringLiteral("Внимание! "), QStringLiteral("Время: 12:00:00"), BalloonIcon::Warning,
                             60000);
    f.host.view->showBalloon(QStringLiteral("Внимание! "), QString(300, QLatin1Char('x')), BalloonIcon::Error, 60000);
    QCOMPARE(f.backend->balloons.size(), 2);
    QCOMPARE(f.backend->balloons[0].title, QStringLiteral("Внимание! "));
    QCOMPARE(f.backend->balloons[0].text, QStringLiteral("Время: 12:00:00"));
    QCOMPARE(f.backend->balloons[0].icon, BalloonIcon::Warning);
    QCOMPARE(f.backend->balloons[0].timeoutMs, 60000);
    QCOMPARE(f.backend->balloons[1].icon, BalloonIcon::Error);
    // The notification area takes at most 255 characters of text.
    QCOMPARE(f.backend->balloons[1].text.size(), 255);

    // Without the tray form there is nowhere to show one.
    f.options.TrayIconEnabled = false;
    f.window->ModifyTray();
    f.host.view->showBalloon(QStringLiteral("Внимание! "), QStringLiteral("x"), BalloonIcon::Warning, 60000);
    QCOMPARE(f.backend->balloons.size(), 2);
}

void TrayControllerTest::trayOptionOff() {
    TrayFixture f;
    f.addSample();
    f.openWithTray();
    f.window->showMinimized();
    QTRY_VERIFY(f.window->isHidden());

    // Switching the option off brings the window back from the tray and removes the icon.
    f.options.TrayIconEnabled = false;
    f.window->ModifyTray();
    QVERIFY(!f.tray->trayLoaded());
    QVERIFY(!f.backend->shown);
    QVERIFY(f.window->isVisible());
    f.window->showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(f.window->isVisible());

    // Switching it on again adds the icon with the current state.
    f.options.TrayIconEnabled = true;
    f.window->ModifyTray();
    QVERIFY(f.tray->trayLoaded());
    QVERIFY(f.backend->shown);
    QCOMPARE(f.tray->shownPicture(), QStringLiteral("DS1820OFF"));

    // Started with the option off, the program shows no icon at all.
    TrayFixture g;
    g.options.TrayIconEnabled = false;
    g.openWithTray();
    QVERIFY(!g.tray->trayLoaded());
    QVERIFY(!g.backend->shown);
}

void TrayControllerTest::menuEnabling() {
    {
        TrayFixture f;
        f.openWithTray();
        TrayMenu* menu = f.tray->menu();
        QCOMPARE(f.backend->menu, menu);
        QVERIFY(!menu->mnuPStartMonitoring()->isEnabled());
        QVERIFY(!menu->mnuPStopMonitoring()->isEnabled());
        QVERIFY(menu->mnuPSetup()->isEnabled());
        QVERIFY(menu->mnuPObjManager()->isEnabled());
        QVERIFY(menu->mnuPExit()->isEnabled());
    }
    TrayFixture f;
    f.addSample();
    f.openWithTray();
    TrayMenu* menu = f.tray->menu();
    QVERIFY(menu->mnuPStartMonitoring()->isEnabled());
    QVERIFY(!menu->mnuPStopMonitoring()->isEnabled());
    menu->mnuPStartMonitoring()->trigger();
    QVERIFY(f.host.on);
    QVERIFY(!menu->mnuPStartMonitoring()->isEnabled());
    QVERIFY(menu->mnuPStopMonitoring()->isEnabled());
    QCOMPARE(f.tray->shownPicture(), QStringLiteral("DS1820"));
    menu->mnuPStopMonitoring()->trigger();
    QVERIFY(!f.host.on);
    QVERIFY(menu->mnuPStartMonitoring()->isEnabled());
    QVERIFY(!menu->mnuPStopMonitoring()->isEnabled());

    // Items in order with their captions; the hidden ones stay out of sight.
    QStringList visible;
    for (QAction* a : menu->actions())
        if (a->isVisible())
            visible << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(visible, (QStringList{"Настройка...", "Менеджер объектов...", "-", "Начать наблюдение",
                                   "Остановить наблюдение", "-", "Выход"}));
    QVERIFY(!menu->mnuPStartMonitoring()->icon().isNull());
    QVERIFY(!menu->mnuPStopMonitoring()->icon().isNull());

    // Assistive tools read the menu by the title its strip shows, and every command by its caption.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Orvalis"));
    QStringList read;
    for (int i = 0; i < a->childCount(); ++i) {
        QAccessibleInterface* item = a->child(i);
        if (item->role() == QAccessible::MenuItem && !item->text(QAccessible::Name).isEmpty())
            read << item->text(QAccessible::Name);
    }
    visible.removeAll(QStringLiteral("-"));
    QCOMPARE(read, visible);
}

void TrayControllerTest::menuCommands() {
    TrayFixture f;
    f.addSample();
    f.openWithTray();
    f.tray->menu()->mnuPSetup()->trigger();
    f.tray->menu()->mnuPObjManager()->trigger();
    QCOMPARE(f.dialogs.opened, (QStringList{"settings", "objects "}));
}

void TrayControllerTest::menuWaitsForModalDialog() {
    TrayFixture f;
    f.addSample();
    f.openWithTray();
    QSignalSpy unloaded(f.window.get(), &MainWindow::unloaded);
    TrayMenu* menu = f.tray->menu();
    {
        // An object manager or settings dialog is open over the window.
        QDialog dialog(f.window.get());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QVERIFY(QApplication::activeModalWidget() == &dialog);
        for (QAction* action :
             {menu->mnuPSetup(), menu->mnuPObjManager(), menu->mnuPStartMonitoring(), menu->mnuPExit()})
            action->trigger();
        QVERIFY(!f.host.on);
        QCOMPARE(f.dialogs.opened, QStringList());
        QCOMPARE(unloaded.size(), 0);
        dialog.close();
    }
    menu->mnuPStartMonitoring()->trigger();
    QVERIFY(f.host.on);
}

void TrayControllerTest::exitFromMenu() {
    TrayFixture f;
    f.addSample();
    f.options.ExitAsMinimize = true;
    f.openWithTray();
    QSignalSpy unloaded(f.window.get(), &MainWindow::unloaded);
    f.tray->menu()->mnuPExit()->trigger();
    // "Выход" is never turned into a minimise; the icon goes once the menu has returned.
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(f.host.calls.contains(QStringLiteral("save")));
    QTRY_VERIFY(!f.tray->trayLoaded());
    QVERIFY(!f.backend->shown);
}

void TrayControllerTest::doubleClickRestores() {
    {
        TrayFixture f;
        f.setPlacement(2, 12000, 9000);
        f.openWithTray();
        QVERIFY(f.window->isMaximized());
        f.window->showMinimized();
        QTRY_VERIFY(f.window->isHidden());
        f.backend->doubleClick();
        QVERIFY(f.window->isVisible());
        QVERIFY(f.window->isMaximized());
    }
    TrayFixture f;
    f.openWithTray();
    f.window->showMinimized();
    QTRY_VERIFY(f.window->isHidden());
    f.backend->doubleClick();
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.window->isMinimized());
    QVERIFY(!f.window->isMaximized());
}

void TrayControllerTest::clickBringsBackHiddenWindow() {
    // A tray that reports only single clicks must still give the hidden window back.
    {
        TrayFixture f;
        f.setPlacement(2, 12000, 9000);
        f.openWithTray();
        f.window->showMinimized();
        QTRY_VERIFY(f.window->isHidden());
        f.backend->click();
        QVERIFY(f.window->isVisible());
        QVERIFY(f.window->isMaximized());
    }
    // A window in sight (minimised in the task bar) is left as it is.
    TrayFixture f;
    f.options.MinimizeToTray = false;
    f.openWithTray();
    f.window->showMinimized();
    QCoreApplication::processEvents();
    f.backend->click();
    QVERIFY(f.window->isMinimized());
}

void TrayControllerTest::startMinimisedIntoTray() {
    // The window minimises during its load, before the load adds the icon; it still goes into the tray, and a
    // double click brings it back in the state it had before.
    for (const int windState : {0, 2}) {
        TrayFixture f;
        f.setPlacement(windState, 12000, 9000);
        f.options.StartMinimized = true;
        f.openWithTray();
        QVERIFY(f.tray->trayLoaded());
        QTRY_VERIFY(f.window->isHidden());
        f.backend->doubleClick();
        QVERIFY(f.window->isVisible());
        QVERIFY(!f.window->isMinimized());
        QCOMPARE(f.window->isMaximized(), windState == 2);
    }
    // With "MinimizeToTray" off it starts minimised in the task bar.
    TrayFixture f;
    f.options.StartMinimized = true;
    f.options.MinimizeToTray = false;
    f.openWithTray();
    QCoreApplication::processEvents();
    QVERIFY(f.window->isMinimized());
    QVERIFY(f.window->isVisible());
}

void TrayControllerTest::closeBoxHidesIntoTray() {
    TrayFixture f;
    f.addSample();
    f.options.ExitAsMinimize = true;
    f.options.OnWhenStart = true;
    f.openWithTray();
    QVERIFY(!f.window->close());
    QVERIFY(f.window->isHidden());
    QVERIFY(f.host.on);
    QVERIFY(f.tray->trayLoaded());
    f.backend->doubleClick();
    QVERIFY(f.window->isVisible());
}

void TrayControllerTest::noTrayNeverHides() {
    TrayFixture f;
    f.addSample();
    f.options.ExitAsMinimize = true;
    f.openWithTray(false);
    // The option and the tray form are there, the notification area is not.
    QVERIFY(f.tray->trayLoaded());
    f.window->showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(f.window->isVisible());
    f.window->showNormal();
    QVERIFY(!f.window->close());
    QCoreApplication::processEvents();
    QVERIFY(f.window->isMinimized());
    QVERIFY(f.window->isVisible());

    // The desktop's own tray is not there offscreen either.
    {
        TrayFixture g;
        g.openWithBackend(std::make_unique<SystemTrayBackend>());
        QVERIFY(!g.tray->backend()->isAvailable());
        g.window->showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(g.window->isVisible());
    }

    // A tray that appears later takes the window at the next minimise.
    f.backend->setAvailable(true);
    f.window->showNormal();
    f.window->showMinimized();
    QTRY_VERIFY(f.window->isHidden());
}

void TrayControllerTest::trayGoesAway() {
    TrayFixture f;
    f.openWithTray();
    f.window->showMinimized();
    QTRY_VERIFY(f.window->isHidden());
    f.backend->setAvailable(false);
    QVERIFY(f.window->isVisible());
    QVERIFY(f.window->isMinimized());
    f.window->showNormal();
    f.window->showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(f.window->isVisible());
}
