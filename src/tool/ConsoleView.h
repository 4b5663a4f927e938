#pragma once

#include "EngineView.h"

#include <QTextStream>

// The engine's view without a screen: balloons go to stdout; cells, the lamp and the tray have nothing to show.
// For orvalis-tool monitor.
class ConsoleView : public EngineView {
public:
    explicit ConsoleView(QTextStream& out);

    void setCellText(int row, int column, const QString& text) override;
    void setCellBackground(int row, int column, std::int32_t colour) override;
    void setLamp(LampColour colour) override;
    void modifyTray() override;
    void showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) override;
    void setMuteEnabled(bool enabled) override;

private:
    QTextStream& m_out;
};
