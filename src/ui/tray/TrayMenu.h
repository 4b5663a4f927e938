#pragma once

#include <QMenu>

// The tray's pop-up menu: a title strip down its left edge ("Orvalis" reading upwards on an active-caption
// gradient), then settings, object manager, start, stop and exit. The actions only signal; the tray form ties
// them to the main window's commands.
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int StripWidth = 18;

    explicit TrayMenu(QWidget* parent = nullptr);

    // The enabled states of start and stop, as the main window's commands have them.
    void setMonitoringCommands(bool startEnabled, bool stopEnabled);

    QAction* mnuPSetup() const { return m_setup; }
    QAction* mnuPObjManager() const { return m_objManager; }
    QAction* mnuPStartMonitoring() const { return m_start; }
    QAction* mnuPStopMonitoring() const { return m_stop; }
    QAction* mnuPExit() const { return m_exit; }

    // The strip as drawn for a menu of the given height.
    static QImage titleStrip(int height, const QPalette& palette, const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAction* add(const char* name, const QString& text);

    QAction* m_setup = nullptr;
    QAction* m_objManager = nullptr;
    QAction* m_start = nullptr;
    QAction* m_stop = nullptr;
    QAction* m_exit = nullptr;
};
