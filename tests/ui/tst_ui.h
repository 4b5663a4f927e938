#pragma once

#include <QObject>

class StartTest : public QObject {
    Q_OBJECT
private slots:
    void switchesAnywhere_data();
    void switchesAnywhere();
    void ownSwitches();
    void helpBoxOnly();
    void options_data();
    void options();
    void minimizeAndSplashSwitches();
    void secondInstanceActivatesFirst();
    void staleSocketIsTakenOver();
    void demoHome();
    void boxesCarryProgramIcon();
};

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void commandEnabling_data();
    void commandEnabling();
    void loadSequence();
    void startAndStop();
    void closeEndsProgram();
    void closeAsMinimize();
    void placementRoundTrip();
    void maximisedCloseKeepsNormalPlacement();
    void viewTogglesAndCaptions();
    void muteHiddenWithoutSound();
    void secondStartRestoresWindow();
    void minimiseToTray();
    void engineViewWritesCells();
    void sessionRetriesInStatusBar();
    void minimisedMaximisedComesBackMaximised();
    void systemCloseUnloadsOnce();
    void placeholderNotices_data();
    void placeholderNotices();
    void questionBoxSpeaksRussian();
    void partsOfControlsNamed();
    void controlsHaveAccessibleNames();
};

class DeviceTableTest : public QObject {
    Q_OBJECT
private slots:
    void fillTableRows();
    void fillTableColours();
    void foldingWithStoredFlags();
    void foldLastObjectAndEmptyObject();
    void noObjects();
    void doubleClick();
    void rowRefresh();
    void cellBurstToldOnce();
    void onlyChangedCellsTold_data();
    void onlyChangedCellsTold();
    void columnLayoutRoundTrip();
    void columnMenu();
    void defaultWidthsShowWholeTexts_data();
    void defaultWidthsShowWholeTexts();
    void cutTextsShowEllipsisAndTooltip();
};

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void panes_data();
    void panes();
    void negativeHeightIsSkipped();
    void splitterLimits_data();
    void splitterLimits();
    void windowFollowsLayout();
    void splitterDrag();
    void statusTexts_data();
    void statusTexts();
    void statusGreyPanels();
    void lampAndGrip();
    void lampRepaintsOnChange();
    void splitterClampedOnResize();
    void sizeGripResizesWindow();
};

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void foldingSurvivesRestart();
    void monitoringOnSimulatedLine();
    void startMessagesInTurn();
    void startRetriesShownUntilOpen();
    void terminationSignalsUnload_data();
    void terminationSignalsUnload();
};
