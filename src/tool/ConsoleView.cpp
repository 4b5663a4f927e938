#include "ConsoleView.h"

ConsoleView::ConsoleView(QTextStream& out)
    : m_out(out) {}

void ConsoleView::setCellText(int, int, const QString&) {}

void ConsoleView::setCellBackground(int, int, std::int32_t) {}

void ConsoleView::setLamp(LampColour) {}

void ConsoleView::modifyTray() {}

void ConsoleView::showBalloon(const QString& title, const QString& text, BalloonIcon, int) {
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" / ")).replace(QLatin1Char('\n'), QLatin1String(" / "));
    m_out << "balloon: " << title << ": " << flat << Qt::endl;
}

void ConsoleView::setMuteEnabled(bool) {}
