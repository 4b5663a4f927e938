#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures, drawn in code: tool-bar images by button key, the two menu pictures, the fold
// pictures of the table and the status lamp.
namespace Pictures {

// "Start", "Stop", "Mute", "Table", "Log", "Graph", "Setup", "objManager"; a null icon for other keys.
QIcon toolBarImage(const QString& key);

// The program's icon: the chart picture, on every window.
QIcon programIcon();

QPixmap playTriangle(); // Image1(0), 13 x 13
QPixmap stopSquare();   // Image1(1), 13 x 13

// "Fold", "Unfold" and "Empty".
QIcon foldPicture(const QString& name);

enum class Lamp { Out, Green, Red };
QPixmap lamp(Lamp state); // 13 x 13, transparent corners

} // namespace Pictures
