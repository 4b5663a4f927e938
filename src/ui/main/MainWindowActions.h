#pragma once

#include <QList>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// The menus and the tool bar of the main window. Menu items are named after their controls (mnuCStart, ...);
// tool-bar buttons are separate actions named by their key ("Start", ...) with the caption kept as tag.
struct MainWindowActions {
    QAction* mnuFExit = nullptr;
    QAction* mnuCStart = nullptr;
    QAction* mnuCStop = nullptr;
    QAction* mnuCBar0 = nullptr;
    QAction* mnuCMute = nullptr;
    QAction* mnuCBar1 = nullptr;
    QAction* mnuCSetup = nullptr;
    QAction* mnuCObjManager = nullptr;
    QAction* mnuVTable = nullptr;
    QAction* mnuVLog = nullptr;
    QAction* mnuVGraph = nullptr;
    QAction* mnuVToolBar = nullptr;
    QAction* mnuVTCaption = nullptr;
    QAction* mnuVStatusBar = nullptr;
    QAction* mnuHlpContents = nullptr;
    QAction* mnuHlpSearchForHelpOn = nullptr;
    QAction* mnuHlpAbout = nullptr;

    // Tool-bar buttons in order, separators included (their key is empty).
    QList<QAction*> buttons;
    QAction* button(const QString& key) const;
    // The separator that follows "Mute" (button 5).
    QAction* muteSeparator = nullptr;

    // Builds the menu bar of window and the buttons of toolBar.
    static MainWindowActions build(QMainWindow* window, QToolBar* toolBar);
};
