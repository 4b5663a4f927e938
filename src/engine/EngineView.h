#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

// Columns of the main table that the engine writes.
namespace TableColumn {
constexpr int Value = 5;
constexpr int Humidity = 8;
} // namespace TableColumn

// The status lamp's states, named as the cycle requests them: "Green", "Red" and blank.
enum class LampColour { Blank, Green, Red };

// Icon kinds of a tray balloon.
enum class BalloonIcon { None = 0, Information = 1, Warning = 2, Error = 3 };

// Colours are 0x00BBGGRR, red in the low byte, as the program stores them.
namespace EngineColour {
constexpr std::int32_t rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}
constexpr std::int32_t AlarmRed = rgb(255, 0, 0);
constexpr std::int32_t White = rgb(255, 255, 255);
constexpr std::int32_t LightGrey = rgb(224, 224, 224);
} // namespace EngineColour

// What the engine shows: the main window implements it, `orvalis-tool monitor` implements it without a screen,
// tests record it. Every call comes on the thread that owns the tables (the UI thread).
class EngineView {
public:
    virtual ~EngineView() = default;

    // Table cells by row (a record's GridRow) and column; row 0 means the record has no row and is ignored.
    virtual void setCellText(int row, int column, const QString& text) = 0;
    virtual void setCellBackground(int row, int column, std::int32_t colour) = 0;

    virtual void setLamp(LampColour colour) = 0;

    // The tray: repaint the value it shows, and a balloon message.
    virtual void modifyTray() = 0;
    virtual void showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) = 0;

    // Enabled state of the "Mute" tool-bar button and of the menu command mnuCMute.
    virtual void setMuteEnabled(bool enabled) = 0;

    // The tray's picture and tooltip, by picture name ("SensorError") when it cannot show a value.
    virtual void modifyTrayIcon(const QString& picture, const QString& tooltip) {
        Q_UNUSED(picture);
        Q_UNUSED(tooltip);
    }
    // The table's repaint is suspended while the engine rewrites a column and resumed, with one repaint, after.
    virtual void setTableRedraw(bool enabled) { Q_UNUSED(enabled); }
    // A new chart point from the values of the finished pass.
    virtual void updateGraphT() {}
};
