#pragma once

#include "Tables.h"

#include <QWidget>

#include <cstdint>

class ColourBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
struct Options;

// Tab "Интерфейс": closing and tray behaviour, the object or device the tray shows and its colours.
class InterfaceTab : public QWidget {
    Q_OBJECT
public:
    InterfaceTab(const DeviceTable& devices, const ObjectTable& objects, QWidget* parent = nullptr);

    // Fills the controls, builds the list and selects the item of the current tray choice.
    void fill(const Options& options);
    // The enabling rules of the tray controls.
    void applyEnabling();

    // The key of the selected list item ("Objects_3", "DS18X20_12"), empty when none is selected.
    QString selectedKey() const;

    QCheckBox* exitAsMinimize = nullptr;
    QCheckBox* trayEnabled = nullptr;
    QCheckBox* minimizeToTray = nullptr;
    QCheckBox* balloons = nullptr;
    QGroupBox* iconFrame = nullptr;
    QRadioButton* programIcon = nullptr;
    QRadioButton* valueIcon = nullptr;
    QListWidget* list = nullptr;
    QGroupBox* showFrame = nullptr;
    QRadioButton* temperature = nullptr;
    QRadioButton* humidity = nullptr;
    QCheckBox* roundedValue = nullptr;
    QLabel* coloursLabel = nullptr;
    QList<ColourBox*> colourBoxes;

signals:
    // A colour box was clicked: the digits (left button) or the background (other buttons).
    void foreColourChosen(std::int32_t colour);
    void backColourChosen(std::int32_t colour);

private:
    void buildList();
    void itemSelected();
    void chooseCharacter(bool humidityAllowed);

    const DeviceTable& m_devices;
    const ObjectTable& m_objects;
    std::int16_t m_character = 0;
};
