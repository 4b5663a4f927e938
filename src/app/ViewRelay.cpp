#include "ViewRelay.h"

void ViewRelay::setCellText(int row, int column, const QString& text) {
    if (m_target)
        m_target->setCellText(row, column, text);
}

void ViewRelay::setCellBackground(int row, int column, std::int32_t colour) {
    if (m_target)
        m_target->setCellBackground(row, column, colour);
}

void ViewRelay::setLamp(LampColour colour) {
    if (m_target)
        m_target->setLamp(colour);
}

void ViewRelay::modifyTray() {
    if (m_target)
        m_target->modifyTray();
}

void ViewRelay::showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) {
    if (m_target)
        m_target->showBalloon(title, text, icon, timeoutMs);
}

void ViewRelay::setMuteEnabled(bool enabled) {
    if (m_target)
        m_target->setMuteEnabled(enabled);
}

void ViewRelay::modifyTrayIcon(const QString& picture, const QString& tooltip) {
    if (m_target)
        m_target->modifyTrayIcon(picture, tooltip);
}

void ViewRelay::setTableRedraw(bool enabled) {
    if (m_target)
        m_target->setTableRedraw(enabled);
}

void ViewRelay::updateGraphT() {
    if (m_target)
        m_target->updateGraphT();
}
