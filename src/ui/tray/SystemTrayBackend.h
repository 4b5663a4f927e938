#pragma once

#include "TrayBackend.h"

#include <QTimer>

class QSystemTrayIcon;

// The desktop's notification area through QSystemTrayIcon. A tray host can come and go while the program runs
// (a panel restarts); Qt does not report that, so its presence is looked at every few seconds.
class SystemTrayBackend : public TrayBackend {
    Q_OBJECT
public:
    explicit SystemTrayBackend(QObject* parent = nullptr);
    ~SystemTrayBackend() override;

    bool isAvailable() const override;
    void showIcon(const QIcon& icon, const QString& toolTip) override;
    void removeIcon() override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& toolTip) override;
    void showMessage(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) override;
    void setMenu(QMenu* menu) override;

private:
    void checkAvailability();

    QSystemTrayIcon* m_icon = nullptr;
    QTimer m_watch;
    bool m_available = false;
    bool m_wanted = false;
};
