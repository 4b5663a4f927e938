#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct Options;

// Tab "Основные": adapter and port, measurement and start-up options. It shows what it is given and holds the
// user's edits; the settings dialog reads them back when OK is pressed.
class GeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralTab(QWidget* parent = nullptr);

    // Fills every control; the adapter, port and port-device lists are disabled while monitoring runs.
    void fill(const Options& options, bool monitoringOn, bool startupEntryExists);

    // The adapter type of the chosen item (1, 5, 6 or 100), or fallback when none is chosen.
    int portType(int fallback) const;
    // The port of the chosen item ("16" is port 0), or fallback when none is chosen.
    int port(int fallback) const;
    // "PortDevice": a serial device or the simulated line's file; for the USB adapter the option as it was.
    QString portDevice() const;

    // Adapter types in the order of the list.
    static const QList<int>& adapterTypes();
    static bool usesPortDevice(int portType);

    QComboBox* adapter = nullptr;
    QComboBox* portNumber = nullptr;
    QLabel* portDeviceLabel = nullptr;
    QComboBox* portDeviceList = nullptr;
    QLineEdit* convertTime = nullptr;
    QLineEdit* updateInterval = nullptr;
    QComboBox* roundTo = nullptr;
    QCheckBox* fastMode = nullptr;
    QCheckBox* highRes = nullptr;
    QCheckBox* startWithSystem = nullptr;
    QCheckBox* startMinimized = nullptr;
    QCheckBox* showSplash = nullptr;
    QCheckBox* onWhenStart = nullptr;

private:
    void adapterChanged();
    void fillSerialDevices();

    // The device text as it was for the adapter kind the dialog opened with, so switching back restores it.
    int m_openedType = 0;
    QString m_openedDevice;
    int m_shownType = 0;
};
