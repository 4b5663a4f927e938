#pragma once

#include "Tables.h"

#include <QDialog>

#include <functional>

class GraphAxisTab;
class GraphFeed;
class GraphGeneralTab;
class Prompts;
class QPushButton;
class QTabWidget;
class SettingsStore;

// "Настройка графика": which devices the main window's chart draws, its colours and look, the temperature scale
// and the time axis. "Применить" and "OK" put the settings into the chart, the device table and section
// "GraphOptions" of the store; the colour buttons act at once and "Отмена" does not undo them. Built fresh at each
// opening; the feed, tables, store and prompts outlive it. UI thread only.
class GraphSetupDialog : public QDialog {
    Q_OBJECT
public:
    struct Context {
        GraphFeed& feed;
        DeviceTable& devices;
        SettingsStore& store;
        Prompts& prompts;
        // SaveDeviceSettings: devices.dat with ShowOnGraph and GraphColor.
        std::function<void()> saveDeviceSettings;
    };

    static constexpr int MaxSeries = 15;

    GraphSetupDialog(const Context& context, QWidget* parent = nullptr);
    ~GraphSetupDialog() override;

    QTabWidget* tabs() const { return m_tabs; }
    bool SeriesListChanged() const { return m_seriesListChanged; }

    // ">>" (0) and "<<" (1).
    void Command1_Click(int index);
    // Background (0), series (1), grid (2) and text (3) colour.
    void ColorCommand_Click(int index);
    // The range check of field index; a refused value is reported and the field takes the focus back.
    bool Text1_LostFocus(int index);
    // Applies everything; false (and nothing applied) when a field holds no number in its range.
    bool cmdApply_Click();
    void cmdOK_Click();

    static QString rangeMessage(int field);
    static QString limitMessage() { return QStringLiteral("Максимум 15 линий!"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Check1_Click5();
    // The number in field index when it is one in the field's range.
    bool fieldValue(int index, double& value) const;
    void writeOptions();

    Context m_c;
    QTabWidget* m_tabs = nullptr;
    GraphGeneralTab* m_general = nullptr;
    GraphAxisTab* m_axis = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_seriesListChanged = false;
    bool m_checking = false;
    bool m_returningFocus = false; // a refused field takes the focus back
};
