#pragma once

#include <QObject>

// The tree, its nodes and the structural commands of the object manager.
class TreeTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnStartNode();
    void commandsByNode_data();
    void commandsByNode();
    void deleteObjectRenumbers_data();
    void deleteObjectRenumbers();
    void deleteDeviceRenumbers();
    void deleteDeviceFreesWhoNamesIt_data();
    void deleteDeviceFreesWhoNamesIt();
    void deleteLastDevice();
    void rename_data();
    void rename();
    void createObject();
    void dropPairedDevice();
    void dropNeedsObjectTarget();
    void moveToNewObject();
    void moveFreesWhoNamesIt();
    void everyControlNamed();
    void mouseOnTree();
    void sweepWithoutDrag();
    void openedFromTheProgram();
};

// The object and device pages: checks, stores, pairs, the sensor and the outputs.
class PagesTest : public QObject {
    Q_OBJECT
private slots:
    void objectCheckOrder_data();
    void objectCheckOrder();
    void deviceCheckOrder_data();
    void deviceCheckOrder();
    void failedCheckKeepsNode();
    void cancelKeepsStoredPages();
    void pairing();
    void singleDeviceObject();
    void sourceLists();
    void hiddenSourceKept();
    void logBoxesAtLoad_data();
    void logBoxesAtLoad();
    void limitsWrittenOnlyWhenChanged();
    void noSensorWriteWhileMonitoring();
    void lptPortWrittenAtOnce();
    void numbersInUserLocale();
    void fileButtons();
};

// The add and move dialogs and the device search.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void emptyNameRefused();
    void searchCountsKnownAndNew();
    void searchIntoNewObject();
    void searchFindsNothing();
};
