#pragma once

#include "DialogContext.h"

#include <QDialog>
#include <QTimer>

class DevicePage;
class ObjectPage;
class ObjectTree;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QTreeWidgetItem;

// frmObjSetup, "Менеджер объектов": the tree of objects and devices and the property page of the selected node.
// Structural commands change the program-wide tables at once; a page is stored when its node is left, on
// "Применить" and on "OK". Whenever the window closes the tables are written to the device settings file. While
// monitoring runs, every command that changes the structure of the tables is disabled. UI thread only.
class ObjectManager : public QDialog {
    Q_OBJECT
public:
    // startNodeKey (StartNodeKey): the node to open on, e.g. the node of a table row the user double-clicked.
    ObjectManager(const DialogContext& context, const QString& startNodeKey = QString(), QWidget* parent = nullptr);

    ObjectTree* tree() const { return m_tree; }
    ObjectPage* objectPage() const { return m_objectPage; }
    DevicePage* devicePage() const { return m_devicePage; }
    // PageNode's key, empty when no page is shown.
    QString pageNodeKey() const { return m_pageKey; }
    int PageObject() const { return m_PageObject; }
    int PageDevice() const { return m_PageDevice; }
    // Which of hint, object page and device page is shown.
    QWidget* shownPage() const;
    QString captionLine() const;
    bool startNodeGuard() const { return m_StartNodeGuard; }
    bool searching() const { return m_searching; }

    // The tree reports a click on a node.
    void nodeClick(QTreeWidgetItem* node);

    // The commands of "Управление".
    void createObject();
    void renameSelected();
    void moveDevice();
    void deleteSelected();
    void findDevices();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Choice { AddDevice, MoveDevice };

    void buildCommands();
    void buildLayout();
    void ShowNodePage(QTreeWidgetItem* node);
    void showHint();
    void showObject(int object);
    void showDevice(int device);
    bool checkAndStorePage();
    void applyClicked();
    void okClicked();
    void nodeRenamed(QTreeWidgetItem* node);
    void deleteDevice();
    void deleteObject();
    void deviceDropped(QTreeWidgetItem* device, QTreeWidgetItem* object);
    void searchFinished(int found, int added);
    int chooseObject(Choice kind);
    void setStructureCommands(bool rename, bool remove, bool move);
    void selectPageNode();
    void FillTree();
    void FillTable();
    bool monitoringOn() const;

    DialogContext m_context;
    ObjectTree* m_tree = nullptr;
    ObjectPage* m_objectPage = nullptr;
    DevicePage* m_devicePage = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_hint = nullptr;
    QLabel* m_TxtNameOfObject = nullptr;
    QPushButton* m_apply = nullptr;
    QToolBar* m_toolBar = nullptr;

    QAction* m_mnuNewObject = nullptr;
    QAction* m_mnuRename = nullptr;
    QAction* m_mnuMove = nullptr;
    QAction* m_mnuDelete = nullptr;
    QAction* m_mnuSearch = nullptr;
    QAction* m_tbNewFolder = nullptr;
    QAction* m_tbRenameFolder = nullptr;
    QAction* m_tbDelete = nullptr;
    QAction* m_tbSearch = nullptr;
    QMenu* m_controlMenu = nullptr;
    QMenu* m_objectPopup = nullptr;
    QMenu* m_devicePopup = nullptr;

    QString m_pageKey;
    int m_PageObject = -1;
    int m_PageDevice = -1;
    bool m_StartNodeGuard = false;
    QString m_startKey;
    QTimer m_guardTimer;
    bool m_searching = false;
    bool m_saved = false;
    bool m_sized = false;
};
