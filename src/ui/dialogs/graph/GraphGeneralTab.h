#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QListWidget;
class QPushButton;

// Tab "Общие" of the graph settings: the look of the chart (frame "Вид") and the devices drawn. Controls only;
// the dialog gives them their meaning.
class GraphGeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit GraphGeneralTab(QWidget* parent = nullptr);

    // Check1(1) legend, (2) vertical grid, (3) horizontal grid, (4) points, (6) changes only; 0 and 5 unused here.
    std::array<QCheckBox*, 7> Check1{};
    // ColorCommand(0) background, (1) series, (2) grid, (3) text.
    std::array<QPushButton*, 4> ColorCommand{};
    // List1(0) devices not shown, List1(1) devices shown.
    std::array<QListWidget*, 2> List1{};
    // Command1(0) ">>", Command1(1) "<<".
    std::array<QPushButton*, 2> Command1{};
};
