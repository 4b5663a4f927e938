#pragma once

#include <QObject>

class TrayDigitsTest : public QObject {
    Q_OBJECT
private slots:
    void pixelFont_data();
    void pixelFont();
    void wildValuesShowTheCap();
    void firstDecimal_data();
    void firstDecimal();
    void lightGreyBecomesTransparent();
    void systemFontKeepsTwoColours();
    void statePicturesTellApart();
    void titleStripReadsUpwards();
};

class TrayControllerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void modifyTray_data();
    void modifyTray();
    void roundedValueKeepsTooltip();
    void engineStatePicture();
    void balloons();
    void trayOptionOff();
    void menuEnabling();
    void menuCommands();
    void menuWaitsForModalDialog();
    void exitFromMenu();
    void doubleClickRestores();
    void clickBringsBackHiddenWindow();
    void startMinimisedIntoTray();
    void closeBoxHidesIntoTray();
    void noTrayNeverHides();
    void trayGoesAway();
};
