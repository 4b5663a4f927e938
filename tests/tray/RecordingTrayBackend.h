#pragma once

#include "TrayBackend.h"

#include <QImage>
#include <QMenu>
#include <QStringList>

// A notification area that records what it would show; the test decides whether there is one.
class RecordingTrayBackend : public TrayBackend {
public:
    struct Balloon {
        QString title;
        QString text;
        BalloonIcon icon;
        int timeoutMs;
    };

    bool available = true;
    bool shown = false;
    QImage image;
    QString toolTip;
    QList<Balloon> balloons;
    QMenu* menu = nullptr;

    bool isAvailable() const override { return available; }
    void showIcon(const QIcon& icon, const QString& tip) override {
        shown = true;
        setIcon(icon);
        toolTip = tip;
    }
    void removeIcon() override { shown = false; }
    void setIcon(const QIcon& icon) override {
        image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    void setToolTip(const QString& tip) override { toolTip = tip; }
    void showMessage(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) override {
        balloons.append({title, text, icon, timeoutMs});
    }
    void setMenu(QMenu* m) override { menu = m; }

    void setAvailable(bool now) {
        available = now;
        emit availabilityChanged(now);
    }
    void doubleClick() { emit doubleClicked(); }
    void click() { emit clicked(); }
};
