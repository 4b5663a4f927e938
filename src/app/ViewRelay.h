#pragma once

#include "EngineView.h"

// The view the engine and the alarms are built with. It passes every call to the main window once the window
// exists, and drops them before and after, so the engine can be created first and outlive the window.
class ViewRelay : public EngineView {
public:
    void setTarget(EngineView* target) { m_target = target; }
    EngineView* target() const { return m_target; }

    void setCellText(int row, int column, const QString& text) override;
    void setCellBackground(int row, int column, std::int32_t colour) override;
    void setLamp(LampColour colour) override;
    void modifyTray() override;
    void showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) override;
    void setMuteEnabled(bool enabled) override;
    void modifyTrayIcon(const QString& picture, const QString& tooltip) override;
    void setTableRedraw(bool enabled) override;
    void updateGraphT() override;

private:
    EngineView* m_target = nullptr;
};
