#include "RecordingView.h"

void RecordingView::setCellText(int row, int column, const QString& text) {
    cellTexts.insert({row, column}, text);
    ++cellWrites;
    log.append(QStringLiteral("text %1,%2 %3").arg(row).arg(column).arg(text));
}

void RecordingView::setCellBackground(int row, int column, std::int32_t colour) {
    backgrounds[{row, column}].append(colour);
    log.append(QStringLiteral("background %1,%2 %3").arg(row).arg(column).arg(colour, 6, 16, QLatin1Char('0')));
}

void RecordingView::setLamp(LampColour colour) {
    lamps.append(colour);
    const char* names[] = {"Blank", "Green", "Red"};
    log.append(QStringLiteral("lamp ") + QLatin1String(names[static_cast<int>(colour)]));
}

void RecordingView::modifyTray() {
    ++trayUpdates;
    log.append(QStringLiteral("tray"));
}

void RecordingView::showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) {
    balloons.append({title, text, icon, timeoutMs});
    log.append(QStringLiteral("balloon %1").arg(static_cast<int>(icon)));
}

void RecordingView::setMuteEnabled(bool enabled) {
    muteStates.append(enabled);
    log.append(enabled ? QStringLiteral("mute on") : QStringLiteral("mute off"));
}

void RecordingView::modifyTrayIcon(const QString& picture, const QString& tooltip) {
    trayIcons.append(picture + QLatin1Char('|') + tooltip);
    log.append(QStringLiteral("tray icon ") + picture);
}

void RecordingView::setTableRedraw(bool enabled) {
    redraw.append(enabled);
    log.append(enabled ? QStringLiteral("redraw on") : QStringLiteral("redraw off"));
}

void RecordingView::updateGraphT() {
    ++graphPoints;
    log.append(QStringLiteral("graph"));
}

std::optional<std::int32_t> RecordingView::cellBackground(int row, int column) const {
    const auto it = backgrounds.constFind({row, column});
    if (it == backgrounds.constEnd() || it->isEmpty())
        return std::nullopt;
    return it->last();
}

void RecordingView::clear() {
    *this = RecordingView();
}
