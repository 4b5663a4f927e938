#pragma once

#include <QCursor>
#include <QIcon>
#include <QString>

// The object manager's own pictures, drawn in code: the tree images by key ("Sensor", "Closed", "Opened"), the
// tool-bar images by button key and the two drag cursors.
namespace ManagerPictures {

QIcon treeImage(const QString& key);
// An object node: "Closed", with "Opened" while it is the selected node.
QIcon objectIcon();
// "NewFolder", "RenameFolder", "Delete", "Search"; a null icon for other keys.
QIcon toolBarImage(const QString& key);
QIcon openFile();
QIcon play();

QCursor dragSensor(); // DRAGSENSOR
QCursor notDrag();    // NOTDRAG

} // namespace ManagerPictures
