#include "SystemTrayBackend.h"

#include <QSystemTrayIcon>

namespace {
constexpr int WatchIntervalMs = 3000;
}

SystemTrayBackend::SystemTrayBackend(QObject* parent)
    : TrayBackend(parent)
    , m_icon(new QSystemTrayIcon(this))
    , m_available(QSystemTrayIcon::isSystemTrayAvailable()) {
    m_icon->setObjectName(QStringLiteral("trayIcon"));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
        else if (reason == QSystemTrayIcon::Trigger)
            emit clicked();
    });
    m_watch.setInterval(WatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &SystemTrayBackend::checkAvailability);
    m_watch.start();
}

SystemTrayBackend::~SystemTrayBackend() {
    m_icon->hide();
}

bool SystemTrayBackend::isAvailable() const {
    return m_available;
}

void SystemTrayBackend::checkAvailability() {
    const bool now = QSystemTrayIcon::isSystemTrayAvailable();
    if (now == m_available)
        return;
    m_available = now;
    // A new tray host knows nothing of our icon; add it again.
    if (now && m_wanted) {
        m_icon->hide();
        m_icon->show();
    }
    emit availabilityChanged(now);
}

void SystemTrayBackend::showIcon(const QIcon& icon, const QString& toolTip) {
    m_wanted = true;
    m_icon->setIcon(icon);
    m_icon->setToolTip(toolTip);
    m_icon->show();
}

void SystemTrayBackend::removeIcon() {
    m_wanted = false;
    m_icon->hide();
}

void SystemTrayBackend::setIcon(const QIcon& icon) {
    m_icon->setIcon(icon);
}

void SystemTrayBackend::setToolTip(const QString& toolTip) {
    m_icon->setToolTip(toolTip);
}

void SystemTrayBackend::showMessage(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) {
    QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::NoIcon;
    switch (icon) {
    case BalloonIcon::None:
        kind = QSystemTrayIcon::NoIcon;
        break;
    case BalloonIcon::Information:
        kind = QSystemTrayIcon::Information;
        break;
    case BalloonIcon::Warning:
        kind = QSystemTrayIcon::Warning;
        break;
    case BalloonIcon::Error:
        kind = QSystemTrayIcon::Critical;
        break;
    }
    m_icon->showMessage(title, text, kind, timeoutMs);
}

void SystemTrayBackend::setMenu(QMenu* menu) {
    m_icon->setContextMenu(menu);
}
