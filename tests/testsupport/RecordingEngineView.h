#pragma once

#include "EngineView.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

// Keeps what the engine shows: the current text of every cell, the lamp requests in order, tray calls.
class RecordingEngineView : public EngineView {
public:
    void setCellText(int row, int column, const QString& text) override {
        if (row == 0)
            return;
        cells[{row, column}] = text;
        ++cellWrites;
    }
    void setCellBackground(int row, int column, std::int32_t colour) override {
        if (row != 0)
            backgrounds[{row, column}] = colour;
    }
    void setLamp(LampColour colour) override { lamps.append(colour); }
    void modifyTray() override { ++trayUpdates; }
    void showBalloon(const QString& title, const QString& text, BalloonIcon, int) override {
        balloons.append(title + QLatin1Char('|') + text);
    }
    void setMuteEnabled(bool enabled) override { muteEnabled = enabled; }
    void modifyTrayIcon(const QString& picture, const QString& tooltip) override {
        trayIcons.append(picture + QLatin1Char('|') + tooltip);
    }
    void setTableRedraw(bool enabled) override { redraw.append(enabled); }
    void updateGraphT() override { ++graphPoints; }

    QString cell(int row, int column) const { return cells.value({row, column}, QStringLiteral("<unset>")); }

    QMap<QPair<int, int>, QString> cells;
    QMap<QPair<int, int>, std::int32_t> backgrounds;
    int cellWrites = 0;
    QList<LampColour> lamps;
    int trayUpdates = 0;
    QStringList trayIcons;
    QStringList balloons;
    bool muteEnabled = false;
    QList<bool> redraw;
    int graphPoints = 0;
};
