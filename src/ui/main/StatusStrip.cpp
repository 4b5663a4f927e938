#include "StatusStrip.h"

#include "NumberFormat.h"
#include "Options.h"
#include "Pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace {

constexpr int StripHeight = 22;

constexpr int GripSize = 14;

QString lampStateText(const QString& colour) {
    if (colour == QLatin1String("Green"))
        return QStringLiteral("Индикатор: обмен с датчиком");
    if (colour == QLatin1String("Red"))
        return QStringLiteral("Индикатор: ошибка");
    return QStringLiteral("Индикатор: погашен");
}

} // namespace

QString StatusStrip::adapterText(const Options& o, const QString& previous) {
    switch (o.PortType) {
    case 1:
        return QStringLiteral("DS9097E на Com ") + QString::number(o.Port);
    case 5:
        return QStringLiteral("DS9097U на Com ") + QString::number(o.Port);
    case 6:
        return QStringLiteral("DS9490 на USB");
    case 100:
        // Our simulated line has no adapter of its own; name it so the user knows no hardware is read.
        return QStringLiteral("Имитатор линии 1-Wire");
    default:
        return previous;
    }
}

StatusStrip::StatusStrip(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    m_panels[6].width = 17;
    setAccessibleName(QStringLiteral("Строка статуса"));
    // The pointer turns into the resize arrow over the size grip.
    setMouseTracking(true);
    m_lampProxy = new QWidget(this);
    m_lampProxy->setObjectName(QStringLiteral("PictLamp"));
    m_lampProxy->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lampProxy->setGeometry(0, 5, 13, 13);
    updateAccessibleTexts();
}

void StatusStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_lampProxy->move(width() - 32, 5);
}

QRect StatusStrip::gripRect() const {
    return QRect(width() - GripSize, height() - GripSize, GripSize, GripSize);
}

void StatusStrip::mousePressEvent(QMouseEvent* event) {
    if (!m_windowNormal || event->button() != Qt::LeftButton || !gripRect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window system's own resize where it offers one; a drag of our own otherwise.
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
        return;
    m_gripDragging = true;
    m_gripStart = event->globalPosition().toPoint();
    m_sizeAtGripStart = window()->size();
}

void StatusStrip::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_gripDragging) {
        const QPoint delta = event->globalPosition().toPoint() - m_gripStart;
        window()->resize(m_sizeAtGripStart + QSize(delta.x(), delta.y()));
        return;
    }
    if (m_windowNormal && gripRect().contains(pos))
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void StatusStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (m_gripDragging && event->button() == Qt::LeftButton) {
        m_gripDragging = false;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void StatusStrip::setActivityText(const QString& text) {
    if (m_panels[0].text == text)
        return;
    m_panels[0].text = text;
    updateAccessibleTexts();
    update();
}

void StatusStrip::setConnectionText(const QString& text) {
    if (m_connectionText == text)
        return;
    m_connectionText = text;
    updateAccessibleTexts();
    update();
}

void StatusStrip::updateAccessibleTexts() {
    QStringList texts;
    for (const Panel& p : m_panels) {
        if (!p.text.isEmpty())
            texts.append(p.text);
    }
    if (m_panels[0].text.isEmpty() && !m_connectionText.isEmpty())
        texts.prepend(m_connectionText);
    setAccessibleDescription(texts.join(QStringLiteral("; ")));
    m_lampProxy->setAccessibleName(lampStateText(m_lampColour));
}

QSize StatusStrip::sizeHint() const {
    return {400, StripHeight};
}

void StatusStrip::setAllPanelsOn() {
    for (Panel& p : m_panels)
        p.on = true;
}

void StatusStrip::setWindowNormal(bool normal) {
    if (m_windowNormal == normal)
        return;
    m_windowNormal = normal;
    PaintStatusBar();
}

void StatusStrip::UpdateStatusBar(const Options& o, bool monitoringOn) {
    if (!monitoringOn)
        m_lampColour.clear();
    m_panels[1].text = adapterText(o, m_panels[1].text);
    m_panels[2].text =
        QStringLiteral("Время конвертирования: ") + QString::number(o.ConvertTime) + QStringLiteral(" uS.");
    m_panels[3].text =
        QStringLiteral("Интервал опроса: ") + Numbers::floatText(o.UpdateInterval) + QStringLiteral(" сек.");
    m_panels[4].text = QStringLiteral("Высокое разрешение");
    m_panels[4].on = o.HighRes;
    m_panels[5].text = QStringLiteral("Звук");
    m_panels[5].on = o.SndEnabled;
    m_panels[6].width = 17;
    const QFontMetricsF fm(font());
    for (int i = 6; i >= 2; --i) {
        Panel& p = m_panels[static_cast<std::size_t>(i - 1)];
        p.width = static_cast<int>(std::lround(fm.horizontalAdvance(p.text))) + 10;
    }
    updateAccessibleTexts();
    PaintStatusBar();
}

void StatusStrip::PaintStatusBar() {
    layoutPanels();
    update();
}

void StatusStrip::SetLamp(const QString& colour) {
    // The cycle sets the lamp for every thermometer it reads; only a change is worth a repaint.
    if (m_lampColour == colour)
        return;
    m_lampColour = colour;
    m_lampProxy->setAccessibleName(lampStateText(m_lampColour));
    update(lampRect());
}

QRect StatusStrip::lampRect() const {
    return {width() - 32, 5, 13, 13};
}

void StatusStrip::layoutPanels() {
    const int sw = width();
    m_panels[6].left = sw - 35;
    for (int i = 7; i > 2; --i) {
        Panel& prev = m_panels[static_cast<std::size_t>(i - 2)];
        prev.left = m_panels[static_cast<std::size_t>(i - 1)].left - prev.width - 3;
    }
    m_panels[0].left = 0;
    m_panels[0].width = m_panels[1].left - 3;
}

void StatusStrip::paintEvent(QPaintEvent* event) {
    layoutPanels();
    QPainter p(this);
    const QPalette& pal = palette();
    // The lamp alone changes while the cycle runs; no frame, text or grip line crosses its square.
    if (lampRect().contains(event->rect())) {
        p.fillRect(event->rect(), pal.color(QPalette::Window));
        drawLamp(p);
        return;
    }
    const QColor highlight = pal.color(QPalette::Light);
    const QColor workspace = pal.color(QPalette::Mid);
    const QColor buttonText = pal.color(QPalette::ButtonText);
    const QColor greyText = pal.color(QPalette::Disabled, QPalette::ButtonText);
    p.fillRect(rect(), pal.color(QPalette::Window));
    const int sw = width();

    if (m_windowNormal) {
        const int ks[] = {13, 12, 11, 9, 8, 7, 5, 4, 3};
        for (int n = 0; n < 9; ++n) {
            const int k = ks[n];
            p.setPen(n % 3 == 0 ? highlight : workspace);
            p.drawLine(sw - k, 18, sw - 1, 19 - k);
        }
    }

    auto frame = [&](const Panel& panel) {
        const int l = panel.left;
        const int w = panel.width;
        p.setPen(workspace);
        p.drawLine(l, 2, l + w, 2);
        p.drawLine(l, 18, l, 2);
        p.setPen(highlight);
        p.drawLine(l, 19, l + w, 19);
        p.drawLine(l + w, 19, l + w, 1);
    };
    const QFontMetrics fm(font());
    for (int i = 7; i >= 2; --i) {
        frame(m_panels[static_cast<std::size_t>(i - 1)]);
        if (i > 2) {
            const Panel& text = m_panels[static_cast<std::size_t>(i - 2)];
            p.setPen(text.on ? buttonText : greyText);
            p.drawText(QRect(text.left + 5, 4, std::max(0, text.width - 5), fm.height()), Qt::AlignLeft | Qt::AlignTop,
                       text.text);
        }
    }
    frame(m_panels[0]);
    const QString& firstText = m_panels[0].text.isEmpty() ? m_connectionText : m_panels[0].text;
    if (!firstText.isEmpty()) {
        const Panel& busy = m_panels[0];
        const int room = std::max(0, busy.width - 8);
        p.setPen(buttonText);
        p.drawText(QRect(busy.left + 5, 4, room, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                   fm.elidedText(firstText, Qt::ElideRight, room));
    }

    drawLamp(p);
}

void StatusStrip::drawLamp(QPainter& p) {
    Pictures::Lamp state = Pictures::Lamp::Out;
    if (m_lampColour == QLatin1String("Green"))
        state = Pictures::Lamp::Green;
    else if (m_lampColour == QLatin1String("Red"))
        state = Pictures::Lamp::Red;
    QPixmap& picture = m_lamps[static_cast<std::size_t>(state)];
    if (picture.isNull())
        picture = Pictures::lamp(state);
    p.drawPixmap(lampRect().topLeft(), picture);
}
