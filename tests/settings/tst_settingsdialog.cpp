/*
 * Drives the settings dialog through its own controls and checks what comes out. Each test builds
 * a DialogFixture, sets the options and objects it needs before the dialog is opened, since the
 * controls are filled from them, and then acts on widgets found by object name. Results are read
 * from the live options, the string store, the recorded prompts and the calls noted by the
 * fixture's host. Object names in the dialog are therefore a contract with these tests: renaming a
 * widget breaks the lookups.
 */
#include "ColourBox.h"
#include "DialogFixture.h"
#include "DialogLauncher.h"
#include "GeneralTab.h"
#include "InterfaceTab.h"
#include "MainWindow.h"
#include "tst_settings.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Writes the decimal sign as a comma, so tests using it type and expect 2,5 where the C locale has
// 2.5.
const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// The window's dialogs are not under test here.
class NoDialogs : public DialogLauncher {
public:
    // The empty bodies are enough for MainWindow, which needs a launcher to be built;
    // muteFollowsSoundOption passes this one.
    void showSplash() override {}
    void showSettings(QWidget*) override {}
    void showObjectManager(QWidget*, const QString&) override {}
    void showGraphSettings(QWidget*) override {}
    void showAbout(QWidget*) override {}
    void showHelpContents(QWidget*) override {}
    void showHelpSearch(QWidget*) override {}
};

} // namespace

// Each row types one text into one field. A row with a message expects a refusal and leaves key
// and stored empty; a row without one expects OK to succeed and gives the key and the exact string
// written. Bounds are tested on both sides: 99 is refused and 100 accepted, 1000 accepted and 1001
// refused.
void SettingsDialogTest::validationBounds_data() {
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    const QString convert = SettingsDialog::convertTimeMessage();
    const QString interval = SettingsDialog::intervalMessage();
    const QString size = SettingsDialog::maxSizeMessage();
    QTest::newRow("convert 99") << false << "txtConvertTime"
                                << "99" << convert << 0 << ""
                                << "";
    QTest::newRow("convert 1001") << false << "txtConvertTime"
                                  << "1001" << convert << 0 << ""
                                  << "";
    QTest::newRow("convert letters") << false << "txtConvertTime"
                                     << "abc" << convert << 0 << ""
                                     << "";
    QTest::newRow("convert 100") << false << "txtConvertTime"
                                 << "100"
                                 << "" << 0 << "ConvertTime"
                                 << "100";
    QTest::newRow("convert 1000") << false << "txtConvertTime"
                                  << "1000"
                                  << "" << 0 << "ConvertTime"
                                  << "1000";
    QTest::newRow("interval 0") << true << "txtUpdateInterval"
                                << "0" << interval << 0 << ""
                                << "";
    QTest::newRow("interval 0,009") << true << "txtUpdateInterval"
                                    << "0,009" << interval << 0 << ""
                                    << "";
    QTest::newRow("interval 86401") << true << "txtUpdateInterval"
                                    << "86401" << interval << 0 << ""
                                    << "";
    // The stored string keeps the comma of the user's locale: 0,01 is written as typed, not as
    // 0.01.
    QTest::newRow("interval 0,01") << true << "txtUpdateInterval"
                                   << "0,01"
                                   << "" << 0 << "UpdateInterval"
                                   << "0,01";
    QTest::newRow("interval 86400") << true << "txtUpdateInterval"
                                    << "86400"
                                    << "" << 0 << "UpdateInterval"
                                    << "86400";
    // Zero passes although 0.5 does not, so the size check is not a plain minimum: zero is let
    // through as a value of its own.
    QTest::newRow("size 0") << false << "txtLogMaxSize"
                            << "0"
                            << "" << 2 << "LogMaxSize"
                            << "0";
    QTest::newRow("size 0.5") << false << "txtLogMaxSize"
                              << "0.5" << size << 2 << ""
                              << "";
    QTest::newRow("size 0,5 russian") << true << "txtLogMaxSize"
                                      << "0,5" << size << 2 << ""
                                      << "";
    // What is stored is the typed number times 1024: 1.5 gives 1536, and the largest accepted
    // size, 10240, gives 10485760.
    QTest::newRow("size 1,5 russian") << true << "txtLogMaxSize"
                                      << "1,5"
                                      << "" << 2 << "LogMaxSize"
                                      << "1536";
    QTest::newRow("size 10240") << false << "txtLogMaxSize"
                                << "10240"
                                << "" << 2 << "LogMaxSize"
                                << "10485760";
    QTest::newRow("size 10241") << false << "txtLogMaxSize"
                                << "10241" << size << 2 << ""
                                << "";
    // An empty field is not read as zero: it is refused, while "0" is accepted.
    QTest::newRow("size empty") << false << "txtLogMaxSize"
                                << "" << size << 2 << ""
                                << "";
}

// Splits on the message column: accepted rows return early after checking the store, and the rest
// of the body handles refusals only.
void SettingsDialogTest::validationBounds() {
    QFETCH(bool, russian);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, tab);
    QFETCH(QString, key);
    QFETCH(QString, stored);

    DialogFixture f(russian ? kRussian : QLocale::c());
    SettingsDialog& d = f.open();
    // Start on another tab, so a refusal has to bring the field's tab to the top.
    d.tabs()->setCurrentIndex(3);
    // The size field is disabled while log saving is off, so the size rows depend on this box; for
    // the other fields it makes no difference.
    f.find<QCheckBox>("CheckSaveLog")->setChecked(true);
    f.type(field.toLatin1().constData(), text);
    f.clickOk();

    if (message.isEmpty()) {
        QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.texts().join(QLatin1Char('|'))));
        QVERIFY(f.closedWithOk());
        QCOMPARE(f.stored(key.toLatin1().constData()), stored);
        return;
    }
    // Comparing the whole list also catches a second prompt following the first, not just a wrong
    // text.
    QCOMPARE(f.prompts.texts(), QStringList{message});
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::None);
    QVERIFY(d.isVisible());
    QCOMPARE(d.tabs()->currentIndex(), tab);
    // Asks the dialog for its focus widget instead of the application, so the check holds even
    // when the window is not the active one.
    QCOMPARE(d.focusWidget(), f.find<QLineEdit>(field.toLatin1().constData()));
    // Nothing after the check is applied.
    QVERIFY(f.home.store.all().isEmpty());
    // 750 is the fixture's starting value, so this also shows that a refused conversion time did
    // not reach the live options.
    QCOMPARE(f.options.ConvertTime, std::int16_t(750));
}

// Opens with 2.5 and 1536 in the options and expects 2,5 and 1,5 in the fields, the second being
// 1536 / 1024. Then only the interval is edited and followed into the options, into the store and
// back through Options::load.
void SettingsDialogTest::numbersInUserLocale() {
    DialogFixture f(kRussian);
    f.options.UpdateInterval = 2.5f;
    f.options.LogMaxSize = 1536;
    f.open();
    QCOMPARE(f.find<QLineEdit>("txtUpdateInterval")->text(), QStringLiteral("2,5"));
    QCOMPARE(f.find<QLineEdit>("txtLogMaxSize")->text(), QStringLiteral("1,5"));
    QCOMPARE(f.find<QLineEdit>("txtConvertTime")->text(), QStringLiteral("750"));

    f.type("txtUpdateInterval", QStringLiteral("3,25"));
    f.clickOk();
    QVERIFY(f.closedWithOk());
    QCOMPARE(f.options.UpdateInterval, 3.25f);
    QCOMPARE(f.stored("UpdateInterval"), QStringLiteral("3,25"));
    // What is stored reads back as the program loads it.
    QCOMPARE(Options::load(f.home.store, f.home.path()).UpdateInterval, 3.25f);
    // The size was not touched, yet it went through the field: 1536 became 1,5 and has to come
    // back as 1536 without loss.
    QCOMPARE(f.options.LogMaxSize, 1536);
}

// The port list shows 16 for the value 0, and this is checked in both directions. Other items
// stand for their index plus one: index 2 is stored as 3, while index 15 is stored as 0 and not as
// 16.
void SettingsDialogTest::portItemSixteen() {
    DialogFixture f;
    f.options.Port = 0;
    f.open();
    auto* port = f.find<QComboBox>("ComboPort");
    QCOMPARE(port->currentText(), QStringLiteral("16"));

    port->setCurrentIndex(2);
    f.clickOk();
    QCOMPARE(f.stored("Port"), QStringLiteral("3"));
    QCOMPARE(f.options.Port, std::int16_t(3));

    // Opening again fills the box from the option that OK has just changed, so the value is
    // checked on its way in as well as out.
    f.open();
    QCOMPARE(f.find<QComboBox>("ComboPort")->currentText(), QStringLiteral("3"));
    f.find<QComboBox>("ComboPort")->setCurrentIndex(15);
    f.clickOk();
    QCOMPARE(f.stored("Port"), QStringLiteral("0"));
    QCOMPARE(f.options.Port, std::int16_t(0));
}

// The calls column lists what the host should record, in order: the end of the old session, then
// one initialization with adapter type, port and, if given, device. Adapter item 1 stands for type
// 5 and item 3 for type 100; a port item is its index plus one, so item 4 gives port 5.
void SettingsDialogTest::sessionRestart_data() {
    QTest::addColumn<int>("adapterItem");
    QTest::addColumn<int>("portItem");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("calls");

    const QString end = QStringLiteral("endSession");
    // Items 0 and 0 match the fixture's own type 1 and port 1, so selecting them changes nothing
    // and the host must stay untouched.
    QTest::newRow("nothing changed") << 0 << 0 << "" << QStringList();
    QTest::newRow("adapter only") << 1 << 0 << "" << QStringList{end, QStringLiteral("initializing 5 1")};
    QTest::newRow("port only") << 0 << 4 << "" << QStringList{end, QStringLiteral("initializing 1 5")};
    // Two changed settings must share one restart; reacting to each of them alone would close and
    // open the line twice.
    QTest::newRow("both, one restart") << 1 << 4 << "" << QStringList{end, QStringLiteral("initializing 5 5")};
    QTest::newRow("device by name") << 1 << 0 << "/dev/ttyUSB0"
                                    << QStringList{end, QStringLiteral("initializing 5 1 /dev/ttyUSB0")};
    QTest::newRow("simulated line") << 3 << 0 << "" << QStringList{end, QStringLiteral("initializing 100 1")};
}

void SettingsDialogTest::sessionRestart() {
    QFETCH(int, adapterItem);
    QFETCH(int, portItem);
    QFETCH(QString, device);
    QFETCH(QStringList, calls);

    DialogFixture f;
    f.open();
    f.find<QComboBox>("ComboAdapter")->setCurrentIndex(adapterItem);
    f.find<QComboBox>("ComboPort")->setCurrentIndex(portItem);
    f.find<QComboBox>("ComboPortDevice")->setEditText(device);
    f.clickOk();
    QVERIFY(f.closedWithOk());
    // Comparing the full list checks order and number at once: the old session ends before the new
    // one starts, and each happens once.
    QCOMPARE(f.host.calls, calls);
    // Without a change neither key is written, even though OK was clicked.
    if (calls.isEmpty()) {
        QCOMPARE(f.stored("Port"), QStringLiteral("<none>"));
        QCOMPARE(f.stored("PortType"), QStringLiteral("<none>"));
    } else {
        // Only a changed adapter is stored. In the "port only" row the session restarts but the
        // adapter stays at item 0, so PortType must still be absent.
        QCOMPARE(f.stored("PortType"), adapterItem == 0 ? QStringLiteral("<none>")
                                                        : QString::number(GeneralTab::adapterTypes()[adapterItem]));
    }
    QCOMPARE(f.options.PortDevice, device);
}

void SettingsDialogTest::adapterLockedWhileMonitoring() {
    DialogFixture f;
    // Makes the recording host report that monitoring is running. The controls whose change would
    // restart the session are then locked, while the conversion time stays editable.
    f.host.on = true;
    f.open();
    QVERIFY(!f.find<QComboBox>("ComboAdapter")->isEnabled());
    QVERIFY(!f.find<QComboBox>("ComboPort")->isEnabled());
    QVERIFY(!f.find<QComboBox>("ComboPortDevice")->isEnabled());
    QVERIFY(f.find<QLineEdit>("txtConvertTime")->isEnabled());
}

// Walks through the adapter kinds and back. Type 5 opens on a serial adapter; item 3 is the
// simulated line, which takes a file, and item 2 the USB adapter, which takes no device. The
// serial device name has to survive the detour through both, although the box is emptied or locked
// on the way.
void SettingsDialogTest::portDeviceFollowsAdapterKind() {
    DialogFixture f;
    f.options.PortType = 5;
    f.options.PortDevice = QStringLiteral("/dev/ttyUSB0");
    f.open();
    auto* adapter = f.find<QComboBox>("ComboAdapter");
    auto* device = f.find<QComboBox>("ComboPortDevice");
    QCOMPARE(adapter->currentText(), QStringLiteral("DS9097U (COM)"));
    QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyUSB0"));
    // A serial device means nothing to the simulated line, and the USB adapter takes none.
    adapter->setCurrentIndex(3);
    QCOMPARE(device->currentText(), QString());
    QCOMPARE(f.find<QLabel>("lblPortDevice")->text(), QStringLiteral("Файл линии:"));
    adapter->setCurrentIndex(2);
    QVERIFY(!device->isEnabled());
    // This is not the adapter the test began with, since type 5 is item 1. The device name
    // therefore belongs to the serial adapters together and is not kept for each item.
    adapter->setCurrentIndex(0);
    QVERIFY(device->isEnabled());
    QCOMPARE(device->currentText(), QStringLiteral("/dev/ttyUSB0"));

    // The USB adapter has no use for the device: keeping it stored does not reopen the session.
    DialogFixture usb;
    usb.options.PortType = 6;
    usb.options.PortDevice = QStringLiteral("/dev/ttyUSB0");
    usb.open();
    usb.clickOk();
    QVERIFY(usb.closedWithOk());
    QVERIFY(usb.host.calls.isEmpty());
    // The box is locked for this adapter, so its content must not replace the stored name when OK
    // is clicked.
    QCOMPARE(usb.options.PortDevice, QStringLiteral("/dev/ttyUSB0"));
}

// The rows are chosen, not a full set of combinations. The first turns every sub-option on while
// saving is off, so a control that ignores the main box shows up as wrongly enabled.
void SettingsDialogTest::logEnabling_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("fixedName");
    QTest::addColumn<bool>("date");
    QTest::addColumn<bool>("separated");

    QTest::newRow("off") << false << true << true << true;
    QTest::newRow("fixed name, date, separator") << true << true << true << true;
    QTest::newRow("daily name, no date, fixed width") << true << false << false << false;
}

void SettingsDialogTest::logEnabling() {
    QFETCH(bool, save);
    QFETCH(bool, fixedName);
    QFETCH(bool, date);
    QFETCH(bool, separated);

    DialogFixture f;
    f.open();
    // The order matters. Clicking a disabled radio button does nothing, so saving is switched on
    // while the sub-options are set, and the row's own save value is applied last, just before the
    // checks.
    f.find<QCheckBox>("CheckSaveLog")->setChecked(true);
    f.find<QRadioButton>(fixedName ? "optFixedName" : "optDailyName")->click();
    f.find<QRadioButton>(separated ? "optSeparator" : "optFixedWidth")->click();
    f.find<QCheckBox>("CheckDate")->setChecked(date);
    f.find<QCheckBox>("CheckSaveLog")->setChecked(save);

    // isEnabled is also false when a parent is disabled, so the checks hold whether the dialog
    // disables a control itself or the group around it.
    const auto enabled = [&](const char* name) { return f.find<QWidget>(name)->isEnabled(); };
    // These follow the main box alone, whatever the other choices are.
    for (const char* name : {"txtLogFileDir", "cmdLogFileDir", "optEveryPass", "CheckInfostrings", "ComboTimeFormat",
                             "txtDecimalSeparator", "CheckErrVal", "optFixedWidth"})
        QVERIFY2(enabled(name) == save, name);
    // These need both saving and the fixed name. The daily format below is their mirror: while
    // saving is on, one side is enabled and the other is not; while it is off, both are disabled.
    for (const char* name : {"txtLogFileName", "lblLogMaxSize", "txtLogMaxSize"})
        QVERIFY2(enabled(name) == (save && fixedName), name);
    QCOMPARE(enabled("ComboDailyFormat"), save && !fixedName);
    QCOMPARE(enabled("txtSeparator"), save && separated);
    QCOMPARE(enabled("lblDateFormat"), save && date);
    QCOMPARE(enabled("ComboDateFormat"), save && date);
}

// Takes the tray controls through three states: program icon, value icon, and tray switched off.
// The value controls may be enabled in the second state only.
void SettingsDialogTest::trayEnabling() {
    DialogFixture f;
    f.addObjects();
    f.open();
    auto* tray = f.find<QCheckBox>("CheckTrayEnabled");
    auto* values = f.find<QRadioButton>("optValueIcon");
    const auto enabled = [&](const char* name) { return f.find<QWidget>(name)->isEnabled(); };
    // The same list is checked in each state, so a new control that depends on the value icon
    // needs just one entry here.
    const char* valueControls[] = {"CheckRoundedValue", "lblColours", "lstTrayObjects", "fraShow",
                                   "optTemperature",    "picColour0", "picColour15"};

    QVERIFY(tray->isChecked());
    QVERIFY(f.find<QRadioButton>("optProgramIcon")->isChecked());
    for (const char* name : valueControls)
        QVERIFY2(!enabled(name), name);
    QVERIFY(enabled("fraTrayIcon"));

    values->click();
    for (const char* name : valueControls)
        QVERIFY2(enabled(name), name);

    // Switching the tray off has to win over the value icon chosen a moment ago and disable the
    // controls which that choice had enabled.
    tray->click();
    for (const char* name : {"fraTrayIcon", "optProgramIcon", "optValueIcon", "CheckMinimizeToTray", "CheckBalloons"})
        QVERIFY2(!enabled(name), name);
    for (const char* name : valueControls)
        QVERIFY2(!enabled(name), name);
    // Closing as minimizing does not depend on the tray icon, so this box must stay usable.
    QVERIFY(enabled("CheckExitAsMinimize"));
}

// For a device the answer depends on the device itself, for an object on the device behind it:
// Objects_2 has a humid one, Objects_3 does not. The key rows repeat items also picked by mouse,
// so both ways of selecting must lead to the same state of the radio buttons.
void SettingsDialogTest::humidityChoice_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<bool>("humidityAllowed");

    QTest::newRow("dry device") << "DS18X20_1" << true << false;
    QTest::newRow("wet device") << "DS18X20_2" << true << true;
    QTest::newRow("wet device, keys") << "DS18X20_2" << false << true;
    QTest::newRow("object with a wet device") << "Objects_2" << true << true;
    QTest::newRow("object without humidity") << "Objects_3" << true << false;
    QTest::newRow("object without humidity, keys") << "Objects_3" << false << false;
    QTest::newRow("stand-alone object, no wet device") << "Objects_1" << true << false;
}

void SettingsDialogTest::humidityChoice() {
    QFETCH(QString, key);
    QFETCH(bool, byMouse);
    QFETCH(bool, humidityAllowed);

    DialogFixture f;
    f.addObjects();
    // 1 stands for humidity and 0 for temperature. Setting it before opening makes the stored wish
    // disagree with items that have no humidity.
    f.options.TrayIconCharacter = 1;
    f.open();
    f.find<QRadioButton>("optValueIcon")->click();
    auto* list = f.find<QListWidget>("lstTrayObjects");
    QStringList keys;
    for (int row = 0; row < list->count(); ++row)
        keys << list->item(row)->data(Qt::UserRole).toString();
    // The order is part of the test: the keyboard branch counts its steps from it, and
    // trayChoiceStored picks Objects_3 by row number 4.
    QCOMPARE(keys, (QStringList{"Objects_1", "Objects_2", "DS18X20_1", "DS18X20_2", "Objects_3", "DS18X20_3"}));

    // Start from the first item, where humidity cannot be shown, then pick the item as a user does.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    QVERIFY(!f.find<QRadioButton>("optHumidity")->isEnabled());
    const int row = static_cast<int>(keys.indexOf(key));
    if (byMouse) {
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport; sent
        // to the list itself it could miss the item.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    } else {
        // Starting at row 0, the row number equals the number of presses. DS18X20_2 is row 3, and
        // the way there passes DS18X20_1, where humidity cannot be shown, so the humidity choice
        // has to survive a dry item in between.
        for (int i = 0; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }
    QCOMPARE(f.dialog->interfaceTab()->selectedKey(), key);
    auto* humidity = f.find<QRadioButton>("optHumidity");
    QCOMPARE(humidity->isEnabled(), humidityAllowed);
    // Where humidity can be shown, the stored choice (humidity) comes back.
    QCOMPARE(humidity->isChecked(), humidityAllowed);
    QCOMPARE(f.find<QRadioButton>("optTemperature")->isChecked(), !humidityAllowed);
}

// Chooses the value icon without picking an item, which OK refuses. Unlike the number checks in
// validationBounds, this one comes while settings are already being applied, so part of them is
// stored by then.
void SettingsDialogTest::trayChoiceRefused() {
    DialogFixture f;
    f.addObjects();
    f.open();
    // This box and the next lie on either side of the tray choice in the order OK applies
    // settings, so the store shows how far it got.
    f.find<QCheckBox>("CheckHighRes")->setChecked(true);
    f.find<QCheckBox>("CheckSndEnabled")->setChecked(false);
    f.find<QRadioButton>("optValueIcon")->click();
    f.clickOk();

    QCOMPARE(f.prompts.texts(), QStringList{SettingsDialog::trayChoiceMessage()});
    QCOMPARE(f.prompts.messages[0].icon, MessageIcon::Warning);
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.dialog->tabs()->currentIndex(), 1);
    QCOMPARE(f.dialog->focusWidget(), f.find<QWidget>("lstTrayObjects"));
    // What came before the tray choice stays stored; what comes after it is not applied.
    QCOMPARE(f.stored("HighRes"), QStringLiteral("True"));
    // The value icon is already stored as enabled when its missing object stops the rest, so
    // ObjectNum has no entry yet.
    QCOMPARE(f.stored("TrayIcon.Enabled"), QStringLiteral("True"));
    QCOMPARE(f.stored("TrayIcon.ObjectNum"), QStringLiteral("<none>"));
    QCOMPARE(f.stored("SndEnabled"), QStringLiteral("<none>"));
    QVERIFY(f.options.SndEnabled);
}

void SettingsDialogTest::trayChoiceStored() {
    DialogFixture f;
    f.addObjects();
    // Number and type together name the item: 2 with type 1 is the second device, while type 0
    // means an object. Row 4 below is Objects_3 and so is stored as 3 with type 0.
    f.options.TrayIconObjectNum = 2;
    f.options.TrayIconObjectType = 1;
    f.options.TrayIconCharacter = 1;
    f.open();
    auto* list = f.find<QListWidget>("lstTrayObjects");
    QVERIFY(f.find<QRadioButton>("optValueIcon")->isChecked());
    QCOMPARE(list->currentItem()->text(), QStringLiteral("Влажный"));
    QVERIFY(f.find<QRadioButton>("optHumidity")->isChecked());

    list->setCurrentRow(4); // "Склад", humidity not shown
    f.clickOk();
    QVERIFY(f.closedWithOk());
    QCOMPARE(f.stored("TrayIcon.ObjectNum"), QStringLiteral("3"));
    QCOMPARE(f.stored("TrayIcon.ObjectType"), QStringLiteral("0"));
    // The option began as 1, but the new object has no humidity, so the temperature choice
    // actually shown is what gets stored.
    QCOMPARE(f.stored("TrayIcon.Character"), QStringLiteral("0"));
}

// Colours are held with red in the lowest byte: (192, 0, 0) is 0x0000C0 and (192, 192, 0) is
// 0x00C0C0. The left button sets the digits, the right and middle buttons the background, so the
// middle click replaces the 0x7F0000 set by the right click before it.
void SettingsDialogTest::coloursAppliedAtOnce() {
    DialogFixture f;
    f.addObjects();
    f.open();
    f.find<QRadioButton>("optValueIcon")->click();
    QTest::mouseClick(f.find<ColourBox>("picColour9"), Qt::LeftButton);    // (192, 0, 0)
    QTest::mouseClick(f.find<ColourBox>("picColour3"), Qt::RightButton);   // (0, 0, 127)
    QTest::mouseClick(f.find<ColourBox>("picColour12"), Qt::MiddleButton); // (192, 192, 0)
    QCOMPARE(f.options.TrayIconForeColor, 0x0000C0);
    QCOMPARE(f.options.TrayIconBackColor, 0x00C0C0);
    QCOMPARE(f.find<ColourBox>("picColour3")->accessibleName(), QStringLiteral("Цвет 0, 0, 127"));

    QTest::mouseClick(f.find<QPushButton>("cmdCancel"), Qt::LeftButton);
    QVERIFY(f.dialog->isHidden());
    // In effect for this run, not stored.
    QCOMPARE(f.options.TrayIconForeColor, 0x0000C0);
    QVERIFY(f.home.store.all().isEmpty());

    // Disabled boxes take no click.
    f.open();
    // The value icon was chosen in the cancelled dialog and not kept, so the reopened one is back
    // to the program icon with its colour boxes disabled.
    QTest::mouseClick(f.find<ColourBox>("picColour0"), Qt::LeftButton);
    QCOMPARE(f.options.TrayIconForeColor, 0x0000C0);
}

void SettingsDialogTest::coloursByKeyboardAndAssistiveTools() {
    DialogFixture f;
    f.addObjects();
    f.open();
    f.find<QRadioButton>("optValueIcon")->click();
    auto* first = f.find<ColourBox>("picColour9"); // (192, 0, 0)
    auto* next = f.find<ColourBox>("picColour10"); // (0, 192, 0)

    // Tab walks along the boxes; Space picks the digits, Shift+Space and the menu key the background.
    f.dialog->tabs()->setCurrentIndex(1);
    // The boxes are on tab 1, which has to be in front: the Tab key moves only between visible
    // widgets.
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(f.dialog->focusWidget(), next);
    QTest::keyClick(next, Qt::Key_Space);
    QCOMPARE(f.options.TrayIconForeColor, 0x00C000);
    QTest::keyClick(next, Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(f.options.TrayIconBackColor, 0x00C000);
    // The Keyboard reason marks this as the menu key and not a right click, so the box is reached
    // without any mouse event.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4), first->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(first, &menuKey);
    QCOMPARE(f.options.TrayIconBackColor, 0x0000C0);
    // The menu key must change the background only; the digits keep the green of the other box.
    QCOMPARE(f.options.TrayIconForeColor, 0x00C000);

    // An assistive tool presses the box like a button.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(first);
    QVERIFY(a && a->actionInterface());
    QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Waits instead of comparing at once, because the press may take effect only after doAction
    // has returned. Like Space, it sets the digits' colour.
    QTRY_COMPARE(f.options.TrayIconForeColor, 0x0000C0);
}

void SettingsDialogTest::everyControlNamed() {
    DialogFixture f;
    f.addObjects();
    f.open();
    // Names are collected rather than checked one by one, so a single run reports every control
    // that fails.
    QStringList unnamed;
    // findChildren is recursive and ignores visibility, so controls on the tabs behind are covered
    // too. Names starting with qt_ are those Qt gives to its own inner widgets. A new control that
    // takes focus and has an object name needs a label or an accessible name to pass.
    for (QWidget* w : f.dialog->findChildren<QWidget*>()) {
        // A widget that hands its focus to another (the tab widget to its tab bar) is not a control of its own.
        if (w->focusPolicy() == Qt::NoFocus || w->focusProxy() || w->objectName().isEmpty() ||
            w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (a == nullptr || a->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << w->objectName();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' '))));
}

void SettingsDialogTest::cancelStoresNothing() {
    DialogFixture f;
    // Copied before the dialog opens, so a change made by merely opening it would be noticed as
    // well.
    const Options before = f.options;
    f.open();
    f.type("txtConvertTime", QStringLiteral("500"));
    f.find<QCheckBox>("CheckFastMode")->setChecked(true);
    f.find<QComboBox>("ComboAdapter")->setCurrentIndex(1);
    // QDialog turns Escape into a rejection. The adapter was changed above, which on OK would
    // restart the session, so the empty call list at the end is a real check.
    QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
    QVERIFY(f.dialog->isHidden());
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QVERIFY(f.options == before);
    QVERIFY(f.home.store.all().isEmpty());
    QVERIFY(f.host.calls.isEmpty());
}

// The prompts answer from queues: a queued path is handed out once, and with nothing queued the
// chooser acts as cancelled. The recorded requests show which chooser was opened and how often.
void SettingsDialogTest::choosersAndPlay() {
    DialogFixture f;
    f.open();
    // The folder button is disabled until log saving is on.
    f.find<QCheckBox>("CheckSaveLog")->setChecked(true);
    f.prompts.folders.enqueue(QStringLiteral("/var/log/orvalis"));
    QTest::mouseClick(f.find<QPushButton>("cmdLogFileDir"), Qt::LeftButton);
    QCOMPARE(f.prompts.folderRequests.size(), 1);
    QCOMPARE(f.prompts.folderRequests[0].title, QStringLiteral("Select A Directory"));
    QCOMPARE(f.prompts.folderRequests[0].start, f.options.LogFileDir);
    // The chooser returns the folder without a closing slash and the field adds it. A typed folder
    // gets its slash on OK instead, as /srv/logs does at the end of the test.
    QCOMPARE(f.find<QLineEdit>("txtLogFileDir")->text(), QStringLiteral("/var/log/orvalis/"));
    // A cancelled chooser leaves the text.
    QTest::mouseClick(f.find<QPushButton>("cmdLogFileDir"), Qt::LeftButton);
    QCOMPARE(f.find<QLineEdit>("txtLogFileDir")->text(), QStringLiteral("/var/log/orvalis/"));

    // The small button beside the sound file chooses the sound file, not the log folder.
    f.prompts.files.enqueue(QStringLiteral("/usr/share/sounds/bell.wav"));
    QTest::mouseClick(f.find<QPushButton>("cmdSoundFile"), Qt::LeftButton);
    QCOMPARE(f.prompts.fileRequests.size(), 1);
    // Still the two requests from the clicks above, so the sound button did not open the folder
    // chooser.
    QCOMPARE(f.prompts.folderRequests.size(), 2);
    QCOMPARE(f.find<QLineEdit>("txtSoundFile")->text(), QStringLiteral("/usr/share/sounds/bell.wav"));

    // Playing cuts the spaces around the path but keeps the one inside it. The stored text keeps
    // them all, as the last check shows.
    f.type("txtSoundFile", QStringLiteral("  /tmp/a b.wav "));
    QTest::mouseClick(f.find<QPushButton>("cmdPlay"), Qt::LeftButton);
    QCOMPARE(f.sound.calls, QStringList{QStringLiteral("once /tmp/a b.wav")});

    f.type("txtLogFileDir", QStringLiteral("/srv/logs"));
    f.clickOk();
    QCOMPARE(f.stored("LogFileDir"), QStringLiteral("/srv/logs/"));
    QCOMPARE(f.stored("RdErrorSndAlarmSnd"), QStringLiteral("  /tmp/a b.wav "));
}

// The startup entry lives in the fixture, outside any one dialog, so the second dialog has to read
// its box from the entry the first one made.
void SettingsDialogTest::startupEntryFollowsCheckBox() {
    DialogFixture f;
    f.open();
    auto* box = f.find<QCheckBox>("CheckAutoStart");
    QVERIFY(!box->isChecked());
    box->setChecked(true);
    f.clickOk();
    QVERIFY(f.startup.exists());

    f.open();
    box = f.find<QCheckBox>("CheckAutoStart");
    QVERIFY(box->isChecked());
    box->setChecked(false);
    f.clickOk();
    QVERIFY(!f.startup.exists());
    // Looks at the disk as well, so that the entry is really removed and not just reported as
    // absent.
    QVERIFY(!QFile::exists(f.startup.filePath()));
}

// Runs the dialog beside a real MainWindow and checks that the window's mute actions appear and
// disappear with the sound option as soon as OK is clicked.
void SettingsDialogTest::muteFollowsSoundOption() {
    DialogFixture f;
    NoDialogs dialogs;
    MainWindow window({f.options, f.devices, f.objects, f.home.store, f.host, dialogs});
    const MainWindowActions& a = window.actions();
    // Gives one word for all four actions: shown or hidden if they agree, mixed if one differs
    // from the menu item. Comparing strings makes a failure readable and tells a partial update
    // from a missing one.
    const auto muteShown = [&] {
        const bool shown = a.mnuCMute->isVisible();
        for (QAction* companion : {a.mnuCBar0, a.button(QStringLiteral("Mute")), a.muteSeparator})
            if (companion->isVisible() != shown)
                return QStringLiteral("mixed");
        return shown ? QStringLiteral("shown") : QStringLiteral("hidden");
    };
    // The window is reached through this context, so both dialogs are built from it by hand
    // instead of through the fixture's open.
    DialogContext c = f.context();
    c.window = &window;

    f.dialog = std::make_unique<SettingsDialog>(c, f.startup);
    f.dialog->show();
    f.find<QCheckBox>("CheckSndEnabled")->setChecked(false);
    f.clickOk();
    QCOMPARE(f.stored("SndEnabled"), QStringLiteral("False"));
    QCOMPARE(muteShown(), QStringLiteral("hidden"));

    // A new dialog replaces the hidden first one, so turning the sound back on starts from the
    // option as it was stored, with the actions hidden.
    f.dialog = std::make_unique<SettingsDialog>(c, f.startup);
    f.dialog->show();
    f.find<QCheckBox>("CheckSndEnabled")->setChecked(true);
    f.clickOk();
    QCOMPARE(muteShown(), QStringLiteral("shown"));
}
