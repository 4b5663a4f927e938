#pragma once

#include "EngineView.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <optional>

// An EngineView that keeps everything the engine showed: the last state of each cell, every balloon, the
// lamp and Mute states in order, and one line per call in `log` for checks of order.
class RecordingView : public EngineView {
public:
    struct Balloon {
        QString title;
        QString text;
        BalloonIcon icon;
        int timeoutMs;
    };
    using Cell = QPair<int, int>; // row, column

    void setCellText(int row, int column, const QString& text) override;
    void setCellBackground(int row, int column, std::int32_t colour) override;
    void setLamp(LampColour colour) override;
    void modifyTray() override;
    void showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) override;
    void setMuteEnabled(bool enabled) override;
    void modifyTrayIcon(const QString& picture, const QString& tooltip) override;
    void setTableRedraw(bool enabled) override;
    void updateGraphT() override;

    QString cellText(int row, int column) const { return cellTexts.value({row, column}); }
    bool hasCellText(int row, int column) const { return cellTexts.contains({row, column}); }
    // The cell's last background, nullopt when none was set.
    std::optional<std::int32_t> cellBackground(int row, int column) const;
    // Every background the cell was given, in order.
    QList<std::int32_t> backgroundHistory(int row, int column) const { return backgrounds.value({row, column}); }
    // Enabled state of "Mute" after the last call; false when never set (its initial state).
    bool muteEnabled() const { return !muteStates.isEmpty() && muteStates.last(); }
    void clear();

    QMap<Cell, QString> cellTexts;
    QMap<Cell, QList<std::int32_t>> backgrounds;
    QList<Balloon> balloons;
    QList<LampColour> lamps;
    int trayUpdates = 0;
    QList<bool> muteStates;
    int cellWrites = 0;
    QStringList trayIcons; // picture|tooltip
    QList<bool> redraw;
    int graphPoints = 0;
    QStringList log;
};
