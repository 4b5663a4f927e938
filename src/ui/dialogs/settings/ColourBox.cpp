#include "ColourBox.h"

#include <QMouseEvent>
#include <QPainter>

ColourBox::ColourBox(const QColor& colour, int index, QWidget* parent)
    : QFrame(parent)
    , m_colour(colour) {
    setObjectName(QStringLiteral("picColour%1").arg(index));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(18, 18);
    setAccessibleName(QStringLiteral("Цвет %1, %2, %3").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    setToolTip(QStringLiteral("Левая кнопка - цвет цифр, правая - цвет фона"));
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
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton)
        emit foreChosen(storedColour());
    else
        emit backChosen(storedColour());
    event->accept();
}

void ColourBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(contentsRect(), isEnabled() ? m_colour : palette().color(QPalette::Window));
    p.end();
    QFrame::paintEvent(event);
}
