#include "TrayMenu.h"

#include "Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

TrayMenu::TrayMenu(QWidget* parent)
    : QMenu(parent) {
    setObjectName(QStringLiteral("mnuTray"));
    setAccessibleName(QStringLiteral("Orvalis"));
    // Items that exist in the menu's layout but are never shown.
    add("mnuFileI", QString())->setVisible(false);
    add("mnuPMinus2", QString())->setSeparator(true);
    actions().constLast()->setVisible(false);

    m_setup = add("mnuPSetup", QStringLiteral("Настройка..."));
    m_objManager = add("mnuPObjManager", QStringLiteral("Менеджер объектов..."));
    add("mnuPMinus1", QString())->setSeparator(true);
    m_start = add("mnuPStartMonitoring", QStringLiteral("Начать наблюдение"));
    m_stop = add("mnuPStopMonitoring", QStringLiteral("Остановить наблюдение"));
    add("mnuPMinus", QString())->setSeparator(true);
    m_exit = add("mnuPExit", QStringLiteral("Выход"));

    m_start->setIcon(QIcon(Pictures::playTriangle()));
    m_stop->setIcon(QIcon(Pictures::stopSquare()));
    setMonitoringCommands(false, false);

    // The items form a column beside the strip.
    QMargins margins = contentsMargins();
    margins.setLeft(margins.left() + StripWidth);
    setContentsMargins(margins);
}

QAction* TrayMenu::add(const char* name, const QString& text) {
    QAction* action = addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

void TrayMenu::setMonitoringCommands(bool startEnabled, bool stopEnabled) {
    m_start->setEnabled(startEnabled);
    m_stop->setEnabled(stopEnabled);
}

QImage TrayMenu::titleStrip(int height, const QPalette& palette, const QFont& font) {
    // Drawn as a caption lying on its side: the caption's left end, with the darker colour and the title, is at
    // the bottom, so "Orvalis" reads upwards.
    const int length = std::max(height, 1);
    QImage strip(StripWidth, length, QImage::Format_ARGB32);
    QPainter p(&strip);
    p.translate(0, length);
    p.rotate(-90);
    const QRect caption(0, 0, length, StripWidth);
    const QColor start = palette.color(QPalette::Active, QPalette::Highlight);
    QLinearGradient gradient(caption.topLeft(), caption.topRight());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, start.lighter(170));
    p.fillRect(caption, gradient);
    QFont captionFont = font;
    captionFont.setBold(true);
    p.setFont(captionFont);
    p.setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
    p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvalis"));
    return strip;
}

void TrayMenu::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);
    QPainter p(this);
    // Inside the menu's frame, left of the items.
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    p.drawImage(frame, frame, titleStrip(height() - 2 * frame, palette(), font()));
}
