#pragma once

#include "EngineView.h"
#include "Tables.h"
#include "TrayDigits.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class MainWindow;
class ProgramHost;
class TrayBackend;
class TrayMenu;
struct Options;

// The hidden tray form: owns the icon in the notification area, its pop-up menu and the balloons, and decides
// what the icon shows. The tables and options belong to the program; the main window outlives this object.
// Everything runs on the UI thread.
class TrayController : public QObject {
    Q_OBJECT
public:
    struct Context {
        Options& options;
        const DeviceTable& devices;
        const ObjectTable& objects;
        ProgramHost& host;
        MainWindow& window;
        // The "WINDOWSFONT" switch: the digits in a small system font where there is one.
        bool windowsFontSwitch = false;
    };

    // Longest texts the notification area takes.
    static constexpr int MaxToolTip = 127;
    static constexpr int MaxBalloonTitle = 63;
    static constexpr int MaxBalloonText = 255;

    TrayController(const Context& context, std::unique_ptr<TrayBackend> backend, QObject* parent = nullptr);
    ~TrayController() override;

    // Decides what the icon shows after anything that can change the shown value or state.
    void ModifyTray();
    // A state picture ("DS1820", "DS1820OFF", "SensorError", "SensorOFF") and the tooltip.
    void ModifyTrayIcon(const QString& picture, const QString& text);
    // Paints the value into a new icon and sets it with the tooltip.
    void ModifyTrayIconTemp(float value, const QString& text);
    void ModifyTrayBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs);

    // TrayLoaded: the tray form exists and its icon was added.
    bool trayLoaded() const { return m_loaded; }
    void load();
    void unload();

    // What the icon shows now: the picture's name, or "" for painted digits, and the picture itself.
    QString shownPicture() const { return m_shownPicture; }
    QImage shownImage() const { return m_shownImage; }
    QString toolTip() const { return m_toolTip; }
    TrayMenu* menu() const { return m_menu.get(); }
    TrayBackend* backend() const { return m_backend.get(); }

private:
    void connectWindow();
    void onDoubleClick();
    void onClick();
    void onAvailabilityChanged(bool available);
    void setShown(const QImage& image, const QString& picture, const QString& text);
    void showValue(float value, const QString& name, bool humidity);
    void reportAvailability();

    Options& m_options;
    const DeviceTable& m_devices;
    const ObjectTable& m_objects;
    ProgramHost& m_host;
    MainWindow& m_window;
    std::optional<QFont> m_digitFont;
    std::unique_ptr<TrayBackend> m_backend;
    std::unique_ptr<TrayMenu> m_menu;

    bool m_loaded = false;
    bool m_handling = false;
    bool m_windowUnloaded = false;
    QString m_shownPicture;
    QImage m_shownImage;
    QString m_toolTip;
};
