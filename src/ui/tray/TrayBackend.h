#pragma once

#include "EngineView.h"

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;

// The notification area as the tray form uses it. The program's backend is the desktop's system tray; tests
// record what would be shown, since there is no tray offscreen. Lives on the UI thread.
class TrayBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the desktop has a notification area now.
    virtual bool isAvailable() const = 0;
    // Adds the icon with its picture and tooltip, or removes it.
    virtual void showIcon(const QIcon& icon, const QString& toolTip) = 0;
    virtual void removeIcon() = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void showMessage(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) = 0;
    // The menu the released right button opens; not owned.
    virtual void setMenu(QMenu* menu) = 0;

signals:
    void doubleClicked();
    // A single left click, or the activation of a tray that never reports double clicks (a StatusNotifier host).
    void clicked();
    // The notification area appeared or went away.
    void availabilityChanged(bool available);
};
