/*
 * Declares the test classes of the settings tests, one QObject for each area. Qt Test runs the
 * private slots in the order they are declared. The classes hold no data members, so nothing
 * passes from one test to the next through them.
 */
#pragma once

#include <QObject>

class SettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    /* A slot ending in _data fills the table for the slot of the same name without the suffix,
       which then runs once per row. Rename both together, or QFETCH finds no data. */
    void validationBounds_data();
    void validationBounds();
    void numbersInUserLocale();
    void portItemSixteen();
    void sessionRestart_data();
    void sessionRestart();
    void adapterLockedWhileMonitoring();
    void portDeviceFollowsAdapterKind();
    void logEnabling_data();
    void logEnabling();
    void trayEnabling();
    void humidityChoice_data();
    void humidityChoice();
    void trayChoiceRefused();
    void trayChoiceStored();
    void coloursAppliedAtOnce();
    void coloursByKeyboardAndAssistiveTools();
    void everyControlNamed();
    void cancelStoresNothing();
    void choosersAndPlay();
    void startupEntryFollowsCheckBox();
    void muteFollowsSoundOption();
};

class AutostartTest : public QObject {
    Q_OBJECT
private slots:
    void execValueQuoting_data();
    void execValueQuoting();
    void entryWrittenReadAndRemoved();
    void entrySwitchedOffByDesktop_data();
    void entrySwitchedOffByDesktop();
    void registryValueQuoted_data();
    void registryValueQuoted();
};

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void splashClosesEarly();
    void driverLines_data();
    void driverLines();
    void links();
    void mailLink_data();
    void mailLink();
};

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void bundledPages();
    void opensAtContentsAndSearch();
    void searchAndIndex();
    void linksStayInViewer();
};

class SessionRestartTest : public QObject {
    Q_OBJECT
private slots:
    void readingsGoOnAfterRestart();
};
