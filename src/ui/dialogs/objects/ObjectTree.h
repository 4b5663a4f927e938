#pragma once

#include "Tables.h"

#include <QTreeWidget>

#include <functional>

// The tree of objects and devices of the object manager. A node's key is a prefix of eight characters and the
// table index ("Objects_3", "DS18X20_12"), or "Defaults". The tree reports clicks and drops; what they do is the
// manager's business. UI thread only.
class ObjectTree : public QTreeWidget {
    Q_OBJECT
public:
    static const QString ObjectPrefix; // "Objects_"
    static const QString DevicePrefix; // "DS18X20_"
    static const QString DefaultsKey;  // "Defaults"

    explicit ObjectTree(QWidget* parent = nullptr);

    // FillTree: objects 1..M, their devices in table order, then the three default nodes.
    void FillTree(const DeviceTable& devices, const ObjectTable& objects);
    QTreeWidgetItem* addObjectNode(int object, const QString& name);

    static QString keyOf(const QTreeWidgetItem* node);
    // The index of a key: its number from the ninth character on; -1 for "Defaults" and no node.
    static int indexOf(const QString& key);
    static bool isObjectKey(const QString& key) { return key.startsWith(ObjectPrefix); }
    static bool isDeviceKey(const QString& key) { return key.startsWith(DevicePrefix); }
    QTreeWidgetItem* node(const QString& key) const;

    bool rightButtonDown() const { return m_rightButtonDown; }
    bool nodeClicked() const { return m_nodeClicked; }
    void setNodeClicked(bool on) { m_nodeClicked = on; }

    // Drag and drop, also driven by the tests: beginDrag() starts a drag of the node when the manager allows it,
    // dragOver() follows the cursor to another node (or none), drop() ends it.
    void setDragAllowed(std::function<bool(QTreeWidgetItem*)> allowed) { m_dragAllowed = std::move(allowed); }
    bool beginDrag(QTreeWidgetItem* node);
    void dragOver(QTreeWidgetItem* node);
    void drop();
    void cancelDrag();
    bool dragging() const { return m_dragNode != nullptr && m_dragging; }
    QTreeWidgetItem* dropTarget() const { return m_dropTarget; }
    // A node's text is being edited (rename).
    bool editing() const { return state() == QAbstractItemView::EditingState; }

signals:
    // The user clicked a node, by mouse or by moving the selection with the keyboard.
    void nodeClick(QTreeWidgetItem* node);
    // The right button came up without hitting a node.
    void emptyAreaMenuRequested(const QPoint& globalPos);
    // A dragged device node was dropped on the highlighted object node.
    void deviceDropped(QTreeWidgetItem* device, QTreeWidgetItem* object);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHighlight(QTreeWidgetItem* node);

    std::function<bool(QTreeWidgetItem*)> m_dragAllowed;
    bool m_rightButtonDown = false;
    bool m_nodeClicked = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    QTreeWidgetItem* m_dragNode = nullptr;
    QTreeWidgetItem* m_hoverNode = nullptr;
    QTreeWidgetItem* m_dropTarget = nullptr;
};
