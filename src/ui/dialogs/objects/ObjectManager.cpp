/*
 * Runs the object manager window: a click in the tree goes through nodeClick, which checks and
 * stores the page being left and then lets ShowNodePage load the new one and set the commands that
 * fit it. m_pageKey names the node whose page is shown and ties the steps together; m_PageObject
 * and m_PageDevice hold the table indexes the commands work on. Commands change the shared tables
 * through TableEdits, after which the table and the tree must be brought into line, since node
 * keys carry table indexes. A device search is asynchronous and holds the window open until its
 * result arrives. Closing passes through done, which saves the settings.
 */
#include "ObjectManager.h"

#include "DeviceGrid.h"
#include "DevicePage.h"
#include "Engine.h"
#include "MainWindow.h"
#include "ManagerPictures.h"
#include "ObjectChoiceDialog.h"
#include "ObjectPage.h"
#include "ObjectTree.h"
#include "Options.h"
#include "ProgramHost.h"
#include "Prompts.h"
#include "TableEdits.h"
#include "Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Longest time, in milliseconds, during which the first click after opening on a start node is
// swallowed.
constexpr int StartNodeGuardMs = 500;

// Picks the model name from the family code; a family that matches neither constant is shown as
// DS1820.
QString deviceModel(const DeviceRecord& d) {
    if (d.family() == DeviceRecord::FamilyDS18S20)
        return QStringLiteral("DS18S20");
    if (d.family() == DeviceRecord::FamilyDS18B20)
        return QStringLiteral("DS18B20");
    return QStringLiteral("DS1820");
}

} // namespace

// The order matters: buildLayout places the menu and tool bar made by buildCommands, and showHint
// and FillTree need the pages and the tree made by buildLayout.
ObjectManager::ObjectManager(const DialogContext& context, const QString& startNodeKey, QWidget* parent)
    : QDialog(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("frmObjSetup"));
    setWindowTitle(QStringLiteral("Менеджер объектов"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildCommands();
    buildLayout();

    showHint();
    FillTree();
    // Read once, for the commands that need no selected node. The commands ask monitoringOn()
    // again when they run, so a later start of monitoring is still respected.
    const bool structureAllowed = !monitoringOn();
    m_mnuSearch->setEnabled(structureAllowed);
    m_tbSearch->setEnabled(structureAllowed);
    m_mnuNewObject->setEnabled(structureAllowed);
    m_tbNewFolder->setEnabled(structureAllowed);
    // These three need a node; ShowNodePage switches them on through setStructureCommands.
    m_mnuRename->setEnabled(false);
    m_mnuMove->setEnabled(false);
    m_mnuDelete->setEnabled(false);
    m_tbRenameFolder->setEnabled(false);
    m_tbDelete->setEnabled(false);

    if (!startNodeKey.isEmpty()) {
        if (QTreeWidgetItem* start = m_tree->node(startNodeKey)) {
            m_tree->setCurrentItem(start);
            // Must run before m_StartNodeGuard is set, or the guard would swallow this very call
            // and no page would be loaded.
            nodeClick(start);
            m_startKey = startNodeKey;
            m_StartNodeGuard = true;
        }
    }
    // The double click that opened the window on a row may reach the tree as a click on another node.
    m_guardTimer.setSingleShot(true);
    m_guardTimer.setInterval(StartNodeGuardMs);
    // The guard ends with the first click or with this timeout, whichever comes first, so a later
    // deliberate click is not lost.
    connect(&m_guardTimer, &QTimer::timeout, this, [this] { m_StartNodeGuard = false; });
    m_guardTimer.start();
}

// Creates one action per command and shares it between the main menu and the popups, so enabling
// or disabling it once takes effect in each menu that shows it.
void ObjectManager::buildCommands() {
    const auto action = [this](const QString& name, const QString& text, const QKeySequence& shortcut) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(shortcut);
        return a;
    };
    m_mnuNewObject = action(QStringLiteral("mnuNewObject"), QStringLiteral("Создать объект"), QKeySequence("Ctrl+N"));
    m_mnuRename = action(QStringLiteral("mnuRename"), QStringLiteral("Переименовать"), QKeySequence(Qt::Key_F2));
    m_mnuMove = action(QStringLiteral("mnuMove"), QStringLiteral("Переместить в объект..."), QKeySequence("Ctrl+M"));
    m_mnuDelete = action(QStringLiteral("mnuDelete"), QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete));
    m_mnuSearch = action(QStringLiteral("mnuSearch"), QStringLiteral("Поиск устройств..."), QKeySequence("Ctrl+F"));
    connect(m_mnuNewObject, &QAction::triggered, this, &ObjectManager::createObject);
    connect(m_mnuRename, &QAction::triggered, this, &ObjectManager::renameSelected);
    connect(m_mnuMove, &QAction::triggered, this, &ObjectManager::moveDevice);
    connect(m_mnuDelete, &QAction::triggered, this, &ObjectManager::deleteSelected);
    connect(m_mnuSearch, &QAction::triggered, this, &ObjectManager::findDevices);

    m_controlMenu = new QMenu(QStringLiteral("Управление"), this);
    m_controlMenu->setObjectName(QStringLiteral("mnuControl"));
    m_controlMenu->addActions({m_mnuNewObject, m_mnuRename, m_mnuMove, m_mnuDelete});
    m_controlMenu->addSeparator();
    m_controlMenu->addAction(m_mnuSearch);
    m_objectPopup = new QMenu(this);
    m_objectPopup->setObjectName(QStringLiteral("mnuObjectPopup"));
    // Moving applies to devices, so the object popup leaves that command out.
    m_objectPopup->addActions({m_mnuRename, m_mnuDelete});
    m_devicePopup = new QMenu(this);
    m_devicePopup->setObjectName(QStringLiteral("mnuDevicePopup"));
    m_devicePopup->addActions({m_mnuRename, m_mnuMove, m_mnuDelete});

    // A tool-bar button runs the command of the same name in "Управление".
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QList<std::tuple<QString, QString, QAction*>> buttons = {
        {QStringLiteral("NewFolder"), QStringLiteral("Создать объект"), m_mnuNewObject},
        {QStringLiteral("RenameFolder"), QStringLiteral("Переименовать"), m_mnuRename},
        {QStringLiteral("Delete"), QStringLiteral("Удалить        "), m_mnuDelete},
        {QStringLiteral("Search"), QStringLiteral("Поиск устройств"), m_mnuSearch}};
    // Runs parallel to the list above: entry i receives the button made from row i, so row 2,
    // "Delete", lands in m_tbDelete. Both must be reordered together.
    std::array<QAction**, 4> targets = {&m_tbNewFolder, &m_tbRenameFolder, &m_tbDelete, &m_tbSearch};
    for (int i = 0; i < buttons.size(); ++i) {
        const auto& [key, text, command] = buttons[i];
        QAction* b = m_toolBar->addAction(ManagerPictures::toolBarImage(key), text);
        b->setObjectName(key);
        b->setToolTip(text.trimmed());
        // The button is an action of its own that forwards to the menu command. Its enabled state
        // does not follow that command, so the two are switched in pairs.
        connect(b, &QAction::triggered, command, &QAction::trigger);
        *targets[std::size_t(i)] = b;
    }
}

// Puts the tree on the left and a stack of three pages on the right: hint, object page and device
// page. Signals are connected last, once the widgets exist.
void ObjectManager::buildLayout() {
    auto* menuBar = new QMenuBar(this);
    menuBar->addMenu(m_controlMenu);
    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar);
    outer->addWidget(m_toolBar);

    auto* body = new QGridLayout;
    outer->addLayout(body, 1);
    auto* treeLabel = new QLabel(QStringLiteral("Объекты и устройства:"));
    m_tree = new ObjectTree;
    m_tree->setMinimumWidth(Twips::forWidget(this).toPixels(2775));
    treeLabel->setBuddy(m_tree);
    body->addWidget(treeLabel, 0, 0);
    body->addWidget(m_tree, 1, 0);
    m_TxtNameOfObject = new QLabel;
    m_TxtNameOfObject->setObjectName(QStringLiteral("TxtNameOfObject"));
    QFont bold = m_TxtNameOfObject->font();
    bold.setBold(true);
    m_TxtNameOfObject->setFont(bold);
    body->addWidget(m_TxtNameOfObject, 0, 1);

    m_pages = new QStackedWidget;
    m_hint = new QFrame;
    m_hint->setObjectName(QStringLiteral("HintFrame"));
    auto* hintLayout = new QVBoxLayout(m_hint);
    auto* hintText = new QLabel(QStringLiteral("Выберите объект для настройки"));
    hintText->setAlignment(Qt::AlignCenter);
    hintLayout->addWidget(hintText);
    m_objectPage = new ObjectPage(m_context);
    m_devicePage = new DevicePage(m_context);
    m_pages->addWidget(m_hint);
    m_pages->addWidget(m_objectPage);
    m_pages->addWidget(m_devicePage);
    body->addWidget(m_pages, 1, 1);
    // The stretch factors divide spare width as 2775 to 5415, about one third for the tree and two
    // thirds for the page.
    body->setColumnStretch(0, 2775);
    body->setColumnStretch(1, 5415);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    m_apply = new QPushButton(QStringLiteral("Применить"));
    m_apply->setObjectName(QStringLiteral("cmdApply"));
    // Nothing to apply at first. An edit on either page enables the button, and checkAndStorePage
    // disables it once the page is stored.
    m_apply->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise. With that off, pressing
    // Enter in a field or while renaming a node does not trigger one of these three.
    for (QPushButton* b : {ok, m_apply, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &ObjectManager::okClicked);
    connect(m_apply, &QPushButton::clicked, this, &ObjectManager::applyClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_objectPage, &ObjectPage::edited, this, [this] { m_apply->setEnabled(true); });
    connect(m_devicePage, &DevicePage::edited, this, [this] { m_apply->setEnabled(true); });
    connect(m_tree, &ObjectTree::nodeClick, this, &ObjectManager::nodeClick);
    // itemChanged also fires for changes made by code, so places that rewrite a node's text
    // themselves block the tree's signals first.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) { nodeRenamed(node); });
    connect(m_tree, &ObjectTree::emptyAreaMenuRequested, this, [this](const QPoint& at) { m_controlMenu->popup(at); });
    connect(m_tree, &ObjectTree::deviceDropped, this, &ObjectManager::deviceDropped);
    // The press that starts a drag showed the node's page; when the page left behind failed its check, the
    // node stays unshown and the device is not dragged away from under the fault.
    m_tree->setDragAllowed(
        [this](QTreeWidgetItem* node) { return !monitoringOn() && ObjectTree::keyOf(node) == m_pageKey; });
}

bool ObjectManager::monitoringOn() const {
    return m_context.host != nullptr && m_context.host->monitoringOn();
}

QWidget* ObjectManager::shownPage() const {
    return m_pages->currentWidget();
}

QString ObjectManager::captionLine() const {
    return m_TxtNameOfObject->text();
}

void ObjectManager::FillTree() {
    m_tree->FillTree(*m_context.devices, *m_context.objects);
}

// Brings the device table into line after the records changed. Without a main window there is no
// grid to do it, so the device lists are rebuilt directly.
void ObjectManager::FillTable() {
    if (m_context.window != nullptr)
        m_context.window->grid()->FillTable();
    else
        Tables::rebuildDeviceLists(*m_context.devices, *m_context.objects);
}

// Moves the tree's selection back to the node whose page is shown, with signals blocked so that
// this does not count as a new selection. Used after a refused page change and after the tree was
// refilled.
void ObjectManager::selectPageNode() {
    const QSignalBlocker block(m_tree);
    m_tree->setCurrentItem(m_tree->node(m_pageKey));
}

// Sets menu commands and their tool bar twins together. Moving has no tool bar button; creating
// and searching do not depend on the node and are left alone.
void ObjectManager::setStructureCommands(bool rename, bool remove, bool move) {
    m_mnuRename->setEnabled(rename);
    m_tbRenameFolder->setEnabled(rename);
    m_mnuDelete->setEnabled(remove);
    m_tbDelete->setEnabled(remove);
    m_mnuMove->setEnabled(move);
}

// Leaves m_pageKey untouched, so a caller that removed the shown node clears the key itself.
void ObjectManager::showHint() {
    m_pages->setCurrentWidget(m_hint);
    m_objectPage->setEnabled(false);
    m_devicePage->setEnabled(false);
    m_TxtNameOfObject->setText(QStringLiteral("Настройки"));
}

// Index 0 is the record of defaults and gets its own caption; higher indexes show the object's
// name. m_PageDevice keeps its old value, so m_pageKey, not these indexes, tells which kind of
// page is shown.
void ObjectManager::showObject(int object) {
    m_PageObject = object;
    m_objectPage->setEnabled(true);
    m_devicePage->setEnabled(false);
    m_objectPage->LoadObjectPage(object);
    m_pages->setCurrentWidget(m_objectPage);
    m_TxtNameOfObject->setText(object == 0 ? QStringLiteral("Настройки по умолчанию для объектов")
                                           : QStringLiteral("Объект: ") +
                                                 (*m_context.objects)[std::size_t(object)].Name.text().trimmed());
}

// Counterpart of showObject: index 0 again holds the defaults. It sets neither m_pageKey nor the
// commands; callers showing a different node do that themselves.
void ObjectManager::showDevice(int device) {
    m_PageDevice = device;
    m_devicePage->setEnabled(true);
    m_objectPage->setEnabled(false);
    m_devicePage->LoadDevicePage(device);
    m_pages->setCurrentWidget(m_devicePage);
    const DeviceRecord& d = (*m_context.devices)[std::size_t(device)];
    m_TxtNameOfObject->setText(device == 0 ? QStringLiteral("Настройки по умолчанию для DS1820")
                                           : deviceModel(d) + QStringLiteral(": ") + d.Name.text().trimmed());
}

// Chooses page, caption and commands from the node's key. An index outside its table falls through
// to the hint, so a record is never read out of range here.
void ObjectManager::ShowNodePage(QTreeWidgetItem* node) {
    m_pageKey = ObjectTree::keyOf(node);
    const int index = ObjectTree::indexOf(m_pageKey);
    if (ObjectTree::isObjectKey(m_pageKey) && index >= 0 && index <= Tables::lastIndex(*m_context.objects)) {
        showObject(index);
        // Object 0 allows neither command, object 1 can be renamed but not deleted, and object 2
        // and up can also be deleted while monitoring is off. Object 1 must stay because it takes
        // over the devices of a deleted object.
        setStructureCommands(index >= 1, index >= 2 && !monitoringOn(), false);
    } else if (ObjectTree::isDeviceKey(m_pageKey) && index >= 0 && index <= Tables::lastIndex(*m_context.devices)) {
        showDevice(index);
        // A device that serves as the source of its object can be neither moved nor deleted.
        // Renaming does not change the structure and stays possible during monitoring.
        const bool free = index >= 1 && !monitoringOn() &&
                          !TableEdits::isSourceOfItsObject(*m_context.devices, *m_context.objects, index);
        setStructureCommands(index >= 1, free, free);
    } else {
        // showHint writes its own caption, so the caption for this node has to be set after it.
        showHint();
        m_TxtNameOfObject->setText(QStringLiteral("Настройки по умолчанию"));
        setStructureCommands(false, false, false);
    }
}

// Checks the shown page and stores it only when the check passes; false means the page must stay.
// With the hint shown there is nothing to check, and the result is true.
bool ObjectManager::checkAndStorePage() {
    if (ObjectTree::isObjectKey(m_pageKey)) {
        if (!m_objectPage->CheckObjectPage())
            return false;
        m_objectPage->StoreObjectPage();
    } else if (ObjectTree::isDeviceKey(m_pageKey)) {
        if (!m_devicePage->CheckDevicePage())
            return false;
        m_devicePage->StoreDevicePage();
    }
    m_apply->setEnabled(false);
    return true;
}

// Central step for changing pages, called by the tree and also directly by the constructor and
// createObject. Clicking the node already shown does not reload its page, so unsaved edits
// survive.
void ObjectManager::nodeClick(QTreeWidgetItem* node) {
    if (node == nullptr)
        return;
    if (m_StartNodeGuard) {
        m_StartNodeGuard = false;
        m_guardTimer.stop();
        // The click already moved the selection, so it is put back on the start node without
        // signalling another change.
        const QSignalBlocker block(m_tree);
        m_tree->setCurrentItem(m_tree->node(m_startKey));
        return;
    }
    m_tree->setNodeClicked(true);
    const QString key = ObjectTree::keyOf(node);
    // An empty key means that no page is being left, as after a deletion, so nothing is checked or
    // stored.
    if (m_pageKey.isEmpty()) {
        ShowNodePage(node);
    } else if (m_pageKey != key) {
        // The page being left is validated and stored first; a fault keeps it shown and its node selected.
        if (!checkAndStorePage()) {
            selectPageNode();
            return;
        }
        ShowNodePage(node);
    }
    // Comes after the page change, so the commands in the popup already have the enabled states of
    // the clicked node and act on its index. A refused page change returns earlier and opens no
    // menu.
    if (m_tree->rightButtonDown()) {
        if (ObjectTree::isObjectKey(key)) {
            m_tree->setCurrentItem(node);
            m_objectPopup->popup(QCursor::pos());
        } else if (ObjectTree::isDeviceKey(key)) {
            m_devicePopup->popup(QCursor::pos());
        }
    }
}

void ObjectManager::applyClicked() {
    if (ObjectTree::isObjectKey(m_pageKey) || ObjectTree::isDeviceKey(m_pageKey))
        checkAndStorePage();
}

// A failed check keeps the window open with the faulty page shown. Otherwise accept() leads to
// done, where the tables are saved after the page has been stored.
void ObjectManager::okClicked() {
    if ((ObjectTree::isObjectKey(m_pageKey) || ObjectTree::isDeviceKey(m_pageKey)) && !checkAndStorePage())
        return;
    accept();
}

void ObjectManager::showEvent(QShowEvent* event) {
    // The designed size, grown where this platform's fonts need more room; known only once the widgets are polished.
    if (!m_sized) {
        m_sized = true;
        // Makes the layout recalculate now, so that sizeHint() below reflects the polished
        // widgets. expandedTo then takes the larger value for width and height separately.
        layout()->activate();
        const Twips twips = Twips::forWidget(this);
        const QSize designed(twips.toPixels(8610), twips.toPixels(6705));
        setFixedSize(designed.expandedTo(sizeHint()));
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void ObjectManager::closeEvent(QCloseEvent* event) {
    // The search changes the tables when its bus job comes back; the window waits for it.
    if (m_searching) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Cancel and Esc arrive here without a close event, so the running search has to be checked here
// as well as in closeEvent. m_saved limits the writing of the settings to one time if done is
// entered again.
void ObjectManager::done(int result) {
    if (m_searching)
        return;
    m_tree->cancelDrag();
    if (!m_saved && m_context.host != nullptr) {
        m_saved = true;
        m_context.host->saveDeviceSettings();
    }
    QDialog::done(result);
}

void ObjectManager::createObject() {
    if (monitoringOn() || !m_mnuNewObject->isEnabled())
        return;
    // The size before appending is the index of the new record: with entries 0 to 2 the size is 3,
    // so the record becomes number 3 and is named "Object 3".
    const int i = static_cast<int>(m_context.objects->size());
    TableEdits::AppendObject(*m_context.objects, QStringLiteral("Object %1").arg(i));
    FillTable();
    QTreeWidgetItem* node = m_tree->addObjectNode(i, (*m_context.objects)[std::size_t(i)].Name.text());
    // The defaults stay the last nodes of the tree.
    if (QTreeWidgetItem* defaults = m_tree->node(ObjectTree::DefaultsKey)) {
        const QSignalBlocker block(m_tree);
        // The node is taken out before the position of the defaults is looked up. If the defaults
        // are at 2 and the new node at 3, it is inserted at 2 and pushes the defaults to 3.
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(node));
        m_tree->insertTopLevelItem(m_tree->indexOfTopLevelItem(defaults), node);
    }
    m_tree->setCurrentItem(node);
    // Leaves the old page in the regular way, with check and storing.
    nodeClick(node);
    // The key differs when the old page failed its check or the start guard took the click. The
    // object then exists, but no name editor opens, because another node is selected.
    if (m_pageKey == ObjectTree::keyOf(node))
        m_tree->editItem(node);
}

// Only opens the editor in the tree. When the edit is committed, itemChanged brings the new text
// to nodeRenamed, which stores it.
void ObjectManager::renameSelected() {
    if (!m_mnuRename->isEnabled())
        return;
    QTreeWidgetItem* node = m_tree->currentItem();
    if (node != nullptr && (node->flags() & Qt::ItemIsEditable))
        m_tree->editItem(node);
}

// Carries a new node text into the record, the caption and the grid. Index 0 is left out, so the
// names of the default records cannot be changed this way.
void ObjectManager::nodeRenamed(QTreeWidgetItem* node) {
    const QString key = ObjectTree::keyOf(node);
    const int index = ObjectTree::indexOf(key);
    const bool object = ObjectTree::isObjectKey(key) && index >= 1 && index <= Tables::lastIndex(*m_context.objects);
    const bool device = ObjectTree::isDeviceKey(key) && index >= 1 && index <= Tables::lastIndex(*m_context.devices);
    if (!object && !device)
        return;
    const QString stored = object ? (*m_context.objects)[std::size_t(index)].Name.text().trimmed()
                                  : (*m_context.devices)[std::size_t(index)].Name.text().trimmed();
    // The trimmed text is what gets stored, while the comparison below uses the raw one. With
    // "Boiler" stored, typing "Boiler " counts as a change, and the node is set back to "Boiler"
    // without the blank.
    const QString text = node->text(0).trimmed();
    // Changes of the node's colours or icons come here too; only a new text is a rename.
    if (node->text(0) == stored)
        return;
    // The setText calls below would raise itemChanged again and re-enter this method.
    const QSignalBlocker block(m_tree);
    if (text.isEmpty()) {
        node->setText(0, stored);
        return;
    }
    DeviceGrid* grid = m_context.window != nullptr ? m_context.window->grid() : nullptr;
    if (object) {
        ObjectRecord& o = (*m_context.objects)[std::size_t(index)];
        o.Name.setText(text);
        // Shows the name as the record returns it, so tree and table agree even if the record
        // keeps it in another form.
        node->setText(0, o.Name.text().trimmed());
        if (m_pageKey == key)
            m_TxtNameOfObject->setText(QStringLiteral("Объект: ") + o.Name.text().trimmed());
        if (grid != nullptr) {
            grid->setRowRefreshRequested(true);
            grid->Objects_Set(index);
        }
    } else {
        DeviceRecord& d = (*m_context.devices)[std::size_t(index)];
        d.Name.setText(text);
        node->setText(0, d.Name.text().trimmed());
        if (m_pageKey == key)
            m_TxtNameOfObject->setText(QStringLiteral("DS1820: ") + d.Name.text().trimmed());
        if (grid != nullptr) {
            grid->setRowRefreshRequested(true);
            grid->DS1820_Set(index);
        }
    }
}

void ObjectManager::deleteSelected() {
    // Commands not offered for the node do nothing, however they are reached.
    if (monitoringOn() || !m_mnuDelete->isEnabled())
        return;
    // The deletions take their index from the page shown, so the page's node decides what kind is deleted.
    if (ObjectTree::isDeviceKey(m_pageKey))
        deleteDevice();
    else if (ObjectTree::isObjectKey(m_pageKey))
        deleteObject();
}

// Asks first, then removes the record and rebuilds table and tree. Indexes after j may now belong
// to other devices, so the page index and key are dropped rather than reused.
void ObjectManager::deleteDevice() {
    const int j = m_PageDevice;
    if (j < 1 || j > Tables::lastIndex(*m_context.devices))
        return;
    if (m_context.prompts->message(this, QStringLiteral("Вы уверены, что хотите удалить устройство?"),
                                   MessageIcon::Question, Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        return;
    TableEdits::removeDevice(*m_context.devices, *m_context.objects, *m_context.options, j);
    FillTable();
    FillTree();
    m_PageDevice = -1;
    // The node is gone; a later device now carries its key, and a click on it must show that device.
    m_pageKey.clear();
    showHint();
    setStructureCommands(false, false, false);
    // Entry 0 holds the defaults, so a last index below 1 means that no real device is left to
    // monitor.
    if (Tables::lastIndex(*m_context.devices) < 1 && m_context.window != nullptr)
        m_context.window->stopMonitoring();
    if (m_context.window != nullptr) {
        m_context.window->GraphChange2();
        m_context.window->GraphChange();
    }
}

// Object 1 is refused here as well as by the disabled command, because it receives the devices of
// the deleted object. An object without devices is removed without a question.
void ObjectManager::deleteObject() {
    const int i = m_PageObject;
    if (i < 2 || i > Tables::lastIndex(*m_context.objects))
        return;
    // Skips entry 0, the defaults, which is not a real device. The table must therefore hold at
    // least that entry.
    const bool holdsDevices = std::any_of(m_context.devices->begin() + 1, m_context.devices->end(),
                                          [i](const DeviceRecord& d) { return d.ObjectIndex == i; });
    if (holdsDevices) {
        const QString text = QStringLiteral("В данном объекте находятся устройства. ") +
                             QStringLiteral("Если Вы подтвердите удаление, то устройства, находящиеся сейчас в этом "
                                            "объекте, ") +
                             QStringLiteral("будут перенесены в папку \"") +
                             (*m_context.objects)[1].Name.text().trimmed() + QStringLiteral("\"\r\n") +
                             QStringLiteral("Вы действительно хотите удалить выбранный объект?");
        if (m_context.prompts->message(this, text, MessageIcon::Warning, Prompts::Buttons::YesNo) !=
            Prompts::Answer::Yes)
            return;
    }
    TableEdits::removeObject(*m_context.devices, *m_context.objects, *m_context.options, i);
    m_PageObject = -1;
    // With the key empty, the next click does not try to store the old page, whose index may now
    // belong to another object.
    m_pageKey.clear();
    FillTree();
    FillTable();
    showHint();
    setStructureCommands(false, false, false);
}

// Blocks until the dialog closes. On return the object table may have grown by one, and -1 means
// that the user cancelled.
int ObjectManager::chooseObject(Choice kind) {
    ObjectChoiceDialog dialog(kind == Choice::AddDevice ? ObjectChoiceDialog::Kind::AddDevice
                                                        : ObjectChoiceDialog::Kind::MoveDevice,
                              *m_context.objects, m_context.prompts, this);
    dialog.exec();
    return dialog.ChosenObject();
}

void ObjectManager::moveDevice() {
    const int j = m_PageDevice;
    if (monitoringOn() || !m_mnuMove->isEnabled() || j < 1 || j > Tables::lastIndex(*m_context.devices))
        return;
    // Taken before the dialog opens, to recognise an object created in it. With a last index of 4,
    // a new object comes back as 5 and needs a tree node; an answer of 3 already has one.
    const int objectCount = Tables::lastIndex(*m_context.objects);
    const int chosen = chooseObject(Choice::MoveDevice);
    if (chosen < 1 || chosen > Tables::lastIndex(*m_context.objects))
        return;
    // Stays in force to the end of the method, so taking nodes out and selecting them again does
    // not look like user action.
    const QSignalBlocker block(m_tree);
    if (chosen > objectCount) {
        QTreeWidgetItem* created = m_tree->addObjectNode(chosen, (*m_context.objects)[std::size_t(chosen)].Name.text());
        if (QTreeWidgetItem* defaults = m_tree->node(ObjectTree::DefaultsKey)) {
            // Same move as in createObject: take the node out first, then insert it in front of
            // the defaults.
            m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(created));
            m_tree->insertTopLevelItem(m_tree->indexOfTopLevelItem(defaults), created);
        }
    }
    if (QTreeWidgetItem* node = m_tree->node(ObjectTree::DevicePrefix + QString::number(j))) {
        if (QTreeWidgetItem* parentNode = m_tree->node(ObjectTree::ObjectPrefix + QString::number(chosen))) {
            // removeChild detaches the item without deleting it, so the same node can be handed to
            // its new parent.
            node->parent()->removeChild(node);
            parentNode->addChild(node);
            parentNode->setExpanded(true);
            m_tree->setCurrentItem(node);
        }
    }
    TableEdits::moveDevice(*m_context.devices, *m_context.objects, j, chosen);
    FillTable();
    // The device keeps its index when it changes objects, so j still names it; loading the page
    // again shows its data after the move.
    showDevice(j);
}

// Handles a device node dropped on an object node. Index 0 is refused on both sides: the defaults
// can neither be moved nor receive a device.
void ObjectManager::deviceDropped(QTreeWidgetItem* device, QTreeWidgetItem* object) {
    const int d = ObjectTree::indexOf(ObjectTree::keyOf(device));
    const int t = ObjectTree::indexOf(ObjectTree::keyOf(object));
    if (monitoringOn() || d < 1 || d > Tables::lastIndex(*m_context.devices) || t < 1 ||
        t > Tables::lastIndex(*m_context.objects))
        return;
    {
        // The inner block limits the signal blocking to the tree changes.
        const QSignalBlocker block(m_tree);
        device->parent()->removeChild(device);
        object->addChild(device);
        object->setExpanded(true);
        m_tree->setCurrentItem(device);
    }
    TableEdits::moveDevice(*m_context.devices, *m_context.objects, d, t);
    // Set by hand because the page is loaded through showDevice and not through ShowNodePage.
    m_pageKey = ObjectTree::keyOf(device);
    FillTable();
    showDevice(d);
    // Asked again after the move, because the answer depends on the tables just changed.
    // Monitoring was already ruled out at the top.
    const bool free = !TableEdits::isSourceOfItsObject(*m_context.devices, *m_context.objects, d);
    setStructureCommands(true, free, free);
    m_apply->setEnabled(false);
}

// Lets the user choose the receiving object and then starts the search, which reports back later.
// m_searching also stops a second search from being started meanwhile.
void ObjectManager::findDevices() {
    if (monitoringOn() || m_searching || m_context.engine == nullptr)
        return;
    const int target = chooseObject(Choice::AddDevice);
    if (target == -1)
        return;
    // Set before the search starts, so that closeEvent and done refuse to close the window until
    // searchFinished clears it.
    m_searching = true;
    // Minimum and maximum of 0 make a busy indicator, since the number of devices is not known in
    // advance.
    auto* progress = new QProgressDialog(QStringLiteral("Поиск устройств на линии..."), QString(), 0, 0, this);
    progress->setObjectName(QStringLiteral("SearchProgress"));
    progress->setWindowTitle(QStringLiteral("Поиск устройств"));
    progress->setCancelButton(nullptr);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->show();
    // The callback runs after this method may have returned. QPointer turns null when its object
    // is destroyed, so neither the window nor the progress dialog is touched after its end.
    QPointer<ObjectManager> self(this);
    QPointer<QProgressDialog> shown(progress);
    m_context.engine->search().search(target, [self, shown](DeviceSearch::Result r) {
        if (shown != nullptr)
            shown->deleteLater();
        if (self != nullptr)
            self->searchFinished(r.found, r.added);
    });
}

// Clears the flag first, so that the window can be closed again, then reports the result and
// refreshes the table and the tree.
void ObjectManager::searchFinished(int found, int added) {
    m_searching = false;
    const DeviceSearch::Report report = DeviceSearch::report({found, added});
    m_context.prompts->message(this, report.text, report.icon, Prompts::Buttons::Ok, report.caption);
    FillTable();
    FillTree();
    // Refilling replaced the tree's contents, so the node of the shown page is looked up again by
    // key. The page itself is not reloaded.
    selectPageNode();
    if (m_context.window != nullptr)
        m_context.window->UpdateInterface();
}
