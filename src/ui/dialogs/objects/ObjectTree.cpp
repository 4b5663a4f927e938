/*
 * Shows objects with their devices beneath them and turns mouse and keyboard input into signals.
 * Each node carries a key in its item data, from which indexOf recovers the table index. A press
 * remembers a possible drag node, a move past the drag distance starts the drag through beginDrag,
 * dragOver marks the object under the cursor as the drop target, and the release calls drop, which
 * emits deviceDropped without moving the node itself. The drag state consists of pointers to
 * nodes, so it must be cancelled before the tree is rebuilt.
 */
#include "ObjectTree.h"

#include "ManagerPictures.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

const QString ObjectTree::ObjectPrefix = QStringLiteral("Objects_");
const QString ObjectTree::DevicePrefix = QStringLiteral("DS18X20_");
const QString ObjectTree::DefaultsKey = QStringLiteral("Defaults");

namespace {

// The key has a role of its own, so renaming a node's text leaves its identity alone.
constexpr int KeyRole = Qt::UserRole + 1;

QTreeWidgetItem* makeNode(const QString& key, const QString& text, const QIcon& icon, bool editable) {
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key);
    node->setIcon(0, icon);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    node->setFlags(flags);
    return node;
}

} // namespace

ObjectTree::ObjectTree(QWidget* parent)
    : QTreeWidget(parent) {
    setObjectName(QStringLiteral("TreeView1"));
    setAccessibleName(QStringLiteral("Объекты и устройства"));
    setColumnCount(1);
    header()->hide();
    // Editing has to be started by a call in code; the editable flag on a node merely permits it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
}

QTreeWidgetItem* ObjectTree::addObjectNode(int object, const QString& name) {
    QTreeWidgetItem* node =
        makeNode(ObjectPrefix + QString::number(object), name.trimmed(), ManagerPictures::objectIcon(), true);
    addTopLevelItem(node);
    return node;
}

void ObjectTree::FillTree(const DeviceTable& devices, const ObjectTable& objects) {
    // Must precede clear(), which deletes the nodes: removing the highlight afterwards would touch
    // a deleted drop target.
    cancelDrag();
    clear();
    m_hoverNode = nullptr;
    for (int o = 1; o <= Tables::lastIndex(objects); ++o)
        addObjectNode(o, objects[std::size_t(o)].Name.text());
    for (int d = 1; d <= Tables::lastIndex(devices); ++d) {
        const DeviceRecord& dev = devices[std::size_t(d)];
        // Objects_0 is added only after this loop, so a device with ObjectIndex 0 finds no parent
        // here and goes to object 1 as well.
        QTreeWidgetItem* parentNode = node(ObjectPrefix + QString::number(dev.ObjectIndex));
        // A device naming no existing object would have no place; the built-in object takes it in.
        if (parentNode == nullptr)
            parentNode = node(ObjectPrefix + QStringLiteral("1"));
        QTreeWidgetItem* n =
            makeNode(DevicePrefix + QString::number(d), dev.Name.text(), ManagerPictures::treeImage("Sensor"), true);
        if (parentNode != nullptr)
            parentNode->addChild(n);
        else
            addTopLevelItem(n);
    }
    QTreeWidgetItem* defaults =
        makeNode(DefaultsKey, QStringLiteral("Настройки по умолчанию"), ManagerPictures::objectIcon(), false);
    addTopLevelItem(defaults);
    defaults->addChild(
        makeNode(ObjectPrefix + QStringLiteral("0"), QStringLiteral("Объекты"), ManagerPictures::objectIcon(), false));
    defaults->addChild(makeNode(DevicePrefix + QStringLiteral("0"), QStringLiteral("DS1820"),
                                ManagerPictures::treeImage("Sensor"), false));
    expandAll();
}

QString ObjectTree::keyOf(const QTreeWidgetItem* node) {
    return node == nullptr ? QString() : node->data(0, KeyRole).toString();
}

int ObjectTree::indexOf(const QString& key) {
    if (!isObjectKey(key) && !isDeviceKey(key))
        return -1;
    bool ok = false;
    // One offset serves both prefixes because they are equally long. A remainder that is not a
    // number gives -1.
    const int index = key.mid(8).toInt(&ok);
    return ok ? index : -1;
}

// Walks the whole tree and compares full keys, so Objects_1 does not match Objects_12.
QTreeWidgetItem* ObjectTree::node(const QString& key) const {
    for (QTreeWidgetItemIterator it(const_cast<ObjectTree*>(this)); *it; ++it) {
        if (keyOf(*it) == key)
            return *it;
    }
    return nullptr;
}

void ObjectTree::mousePressEvent(QMouseEvent* event) {
    // Set before nodeClick is emitted, so that a receiver can already ask which button is down.
    m_rightButtonDown = event->button() == Qt::RightButton;
    m_pressPos = event->position().toPoint();
    m_dragNode = itemAt(m_pressPos);
    m_dragging = false;
    QTreeWidget::mousePressEvent(event);
    // A press on the expand arrow is not a click on the node.
    if (QTreeWidgetItem* n = itemAt(m_pressPos); n != nullptr && visualItemRect(n).contains(m_pressPos))
        emit nodeClick(n);
}

void ObjectTree::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // With the left button held only a device drag follows the cursor. The view's own sweep selection would
    // move the selection off the node whose page is shown, and the commands would then act on a node the user
    // does not see selected.
    if (m_dragNode == nullptr)
        return;
    const QPoint pos = event->position().toPoint();
    if (!m_dragging) {
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        // A refused node is forgotten, so the check is not repeated with each further move of the
        // same press.
        if (!beginDrag(m_dragNode)) {
            m_dragNode = nullptr;
            return;
        }
    }
    dragOver(itemAt(pos));
}

void ObjectTree::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging) {
        drop();
        event->accept();
    } else {
        QTreeWidget::mouseReleaseEvent(event);
        // This class only clears m_nodeClicked; it is raised through setNodeClicked. Both flags
        // are reset after the signal, ready for the next click.
        if (m_rightButtonDown && !m_nodeClicked)
            emit emptyAreaMenuRequested(event->globalPosition().toPoint());
    }
    m_rightButtonDown = false;
    m_nodeClicked = false;
}

// The base class moves the current item. A key that leaves it where it was, such as Down on the
// last node, emits nothing.
void ObjectTree::keyPressEvent(QKeyEvent* event) {
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    if (currentItem() != before && currentItem() != nullptr)
        emit nodeClick(currentItem());
}

// Accepts devices from index 1 on, so the default device cannot be dragged. With no check
// installed through setDragAllowed, every other device can.
bool ObjectTree::beginDrag(QTreeWidgetItem* n) {
    if (n == nullptr || !isDeviceKey(keyOf(n)) || indexOf(keyOf(n)) < 1)
        return false;
    if (m_dragAllowed && !m_dragAllowed(n))
        return false;
    m_dragNode = n;
    m_dragging = true;
    m_hoverNode = nullptr;
    setCursor(ManagerPictures::dragSensor());
    return true;
}

void ObjectTree::dragOver(QTreeWidgetItem* n) {
    if (!m_dragging || n == m_hoverNode)
        return;
    m_hoverNode = n;
    if (n == nullptr) {
        setHighlight(nullptr);
        return;
    }
    const QString key = keyOf(n);
    // Over a device or Objects_0 the cursor changes and no target remains. The device's present
    // object is not excluded, so a drop there is reported too.
    if (isObjectKey(key) && indexOf(key) >= 1) {
        setCursor(ManagerPictures::dragSensor());
        setHighlight(n);
    } else {
        setCursor(ManagerPictures::notDrag());
        setHighlight(nullptr);
    }
}

void ObjectTree::drop() {
    if (!m_dragging)
        return;
    // Copied before the state is cleared, and the signal comes last: a receiver that rebuilds the
    // tree then finds no drag under way.
    QTreeWidgetItem* device = m_dragNode;
    QTreeWidgetItem* target = m_dropTarget;
    m_dragging = false;
    m_hoverNode = nullptr;
    unsetCursor();
    if (target == nullptr) {
        m_dragNode = nullptr;
        return;
    }
    setHighlight(nullptr);
    m_dragNode = nullptr;
    emit deviceDropped(device, target);
}

void ObjectTree::cancelDrag() {
    if (m_dragging)
        unsetCursor();
    setHighlight(nullptr);
    m_dragging = false;
    m_dragNode = nullptr;
    m_hoverNode = nullptr;
}

// Keeps m_dropTarget and the painted node the same, with at most one painted. The colour is item
// data, so itemChanged fires for it too and does not by itself mean a rename.
void ObjectTree::setHighlight(QTreeWidgetItem* n) {
    if (m_dropTarget == n)
        return;
    if (m_dropTarget != nullptr)
        m_dropTarget->setData(0, Qt::BackgroundRole, QVariant());
    m_dropTarget = n;
    if (n != nullptr)
        n->setBackground(0, palette().highlight().color().lighter(160));
}
