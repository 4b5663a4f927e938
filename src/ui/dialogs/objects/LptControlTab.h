#pragma once

#include "DialogContext.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Tab "Управление" of the device page: the parallel-port outputs a device switches on its alarms. The port boxes
// write the record at once and the manual switches act on the port at once; the rest is stored with the page.
class LptControlTab : public QWidget {
    Q_OBJECT
public:
    explicit LptControlTab(const DialogContext& context, QWidget* parent = nullptr);

    // Shows the device's LptControl; the other controls are loaded when it is ticked.
    void load(int device, const std::array<QString, 4>& limitTexts);
    // Text4(i) follows the device page's limit box i.
    void setLimitText(int i, const QString& text);
    bool controlOn() const;
    // Step 6 of the device store: ports, channels, actions and resting states, when LptControl is ticked.
    void store(DeviceRecord& record) const;

private:
    void applyControlRule();
    void loadControls();
    void portChosen(int slot);
    void switchClicked(int i);
    void refreshSwitchCaptions();
    DeviceRecord* record() const;

    DialogContext m_context;
    int m_device = -1;
    int m_TempPortSlot = -1;
    int m_HumPortSlot = -1;
    QCheckBox* m_cDevControl = nullptr;
    QWidget* m_controls = nullptr;
    std::array<QComboBox*, 2> m_cPort{};
    std::array<QLineEdit*, 4> m_Text4{};
    std::array<QComboBox*, 4> m_cChannel{};
    std::array<QComboBox*, 4> m_cAction{};
    std::array<QComboBox*, 4> m_cNormal{};
    std::array<QPushButton*, 4> m_bSwitch1{};
};
