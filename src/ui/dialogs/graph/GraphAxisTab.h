#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Tab "Настройка осей" of the graph settings: the temperature axis, the time axis and the time format. Controls
// only; the dialog gives them their meaning.
class GraphAxisTab : public QWidget {
    Q_OBJECT
public:
    explicit GraphAxisTab(QWidget* parent = nullptr);

    // Check1(5): automatic scale.
    QCheckBox* autoScale = nullptr;
    // Text1(0) upper mark, (1) lower mark, (2) value step (never shown), (3) tick interval, (4) point count.
    std::array<QLineEdit*, 5> Text1{};
    std::array<QLabel*, 5> labels{};
    // Option1(0..3): the time formats 0..3.
    std::array<QRadioButton*, 4> Option1{};
};
