#include "ColourBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

ColourBox::ColourBox(const QColor& colour, int index, QWidget* parent)
    : QAbstractButton(parent)
    , m_colour(colour) {
    setObjectName(QStringLiteral("picColour%1").arg(index));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(18, 18);
    setAccessibleName(QStringLiteral("Цвет %1, %2, %3").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    setToolTip(QStringLiteral("Левая кнопка или пробел - цвет цифр, правая кнопка или Shift+пробел - цвет фона"));
    setAccessibleDescription(toolTip());
    connect(this, &QAbstractButton::clicked, this, [this] { emit foreChosen(storedColour()); });
}

const QList<QColor>& ColourBox::colours() {
    static const QList<QColor> colours = {
        {0, 0, 0},       {127, 0, 0},   {0, 127, 0},     {0, 0, 127},   {127, 127, 0}, {127, 0, 127},
        {127, 127, 127}, {0, 127, 127}, {255, 255, 255}, {192, 0, 0},   {0, 192, 0},   {0, 0, 192},
        {192, 192, 0},   {192, 0, 192}, {192, 192, 192}, {0, 192, 192},
    };
    return colours;
}

std::int32_t ColourBox::storedColour() const {
    return m_colour.red() | (m_colour.green() << 8) | (m_colour.blue() << 16);
}

void ColourBox::mousePressEvent(QMouseEvent* event) {
    // The left button clicks like any button; the others pick the background at once.
    if (event->button() == Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    if (isEnabled())
        emit backChosen(storedColour());
    event->accept();
}

void ColourBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ShiftModifier)) {
        if (!event->isAutoRepeat())
            emit backChosen(storedColour());
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ColourBox::contextMenuEvent(QContextMenuEvent* event) {
    // A right click has already picked the background on its press; the menu key is the keyboard's right click.
    if (event->reason() == QContextMenuEvent::Keyboard && isEnabled())
        emit backChosen(storedColour());
    event->accept();
}

void ColourBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    qDrawShadePanel(&p, rect(), palette(), true, 1, nullptr);
    p.fillRect(rect().adjusted(1, 1, -1, -1), isEnabled() ? m_colour : palette().color(QPalette::Window));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}
