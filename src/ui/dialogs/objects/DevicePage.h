#pragma once

#include "DialogContext.h"
#include "PathRow.h"

#include <QList>
#include <QTabWidget>

#include <array>

class LptControlTab;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The device tab set of the object manager for one device record (element 0 is the template for new devices):
// general settings and what the thermometer reports of itself, alarm limits and sounds, programs, parallel-port
// outputs and the humidity pair. LoadDevicePage fills it, CheckDevicePage validates, StoreDevicePage writes the
// record, the pair on both sides and, when a limit changed with monitoring off, the thermometer's alarm registers.
class DevicePage : public QTabWidget {
    Q_OBJECT
public:
    explicit DevicePage(const DialogContext& context, QWidget* parent = nullptr);

    // PageDevice: the device shown, 0..N.
    int device() const { return m_device; }
    void LoadDevicePage(int device);
    bool CheckDevicePage();
    void StoreDevicePage();
    // Raised by a check that saw t max or t min changed; lowered by a store that wrote the thermometer.
    bool limitsChanged() const { return m_LimitsChanged; }

signals:
    void edited();

private:
    QWidget* buildMainTab();
    QWidget* buildAlarmTab();
    QWidget* buildProgramTab();
    QWidget* buildPairTab();
    void fillPairList();
    void readSensor();
    void showSensorFields(const QString& th, const QString& tl, const QString& power, const QString& resolution);
    void applyRules();
    void applySoundRule();
    void applyProgramRule();
    void applyPairRule();
    void applyHumidityLogRule();
    void fail(const QString& text, int tab, QWidget* field);
    void userEdit();
    bool monitoringOn() const;

    DialogContext m_context;
    int m_device = -1;
    bool m_PageLoaded = false;
    bool m_LimitsChanged = false;
    int m_readGeneration = 0;
    QList<std::int16_t> m_PairMap;

    std::array<QCheckBox*, 6> m_Check3{}; // 0, 1, 2, 3 and 5 are used
    std::array<QLineEdit*, 5> m_Text2{};
    QComboBox* m_Combo3 = nullptr;
    std::array<QCheckBox*, 2> m_CheckWriteToLog2{};
    QCheckBox* m_CheckSaveLastValues = nullptr;
    QCheckBox* m_CheckAddUnixTime = nullptr;
    std::array<QLineEdit*, 4> m_Text3{};
    std::array<PathRow, 4> m_wav{};
    QLabel* m_soundHeading = nullptr;
    std::array<QLineEdit*, 4> m_Text5{};
    std::array<PathRow, 4> m_prog{};
    LptControlTab* m_lptTab = nullptr;
    std::array<QRadioButton*, 2> m_Option1{};
    QLabel* m_stateLabel = nullptr;
    QLabel* m_pairLabel = nullptr;
    QComboBox* m_pairList = nullptr;
};
