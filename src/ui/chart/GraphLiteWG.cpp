#include "GraphLiteWG.h"

#include "ChartColours.h"
#include "Prompts.h"
#include "Twips.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

double cellValue(const QVariant& cell) {
    bool ok = false;
    double v = 0;
    if (cell.typeId() == QMetaType::QString) {
        const QString text = cell.toString().trimmed();
        v = QLocale().toDouble(text, &ok);
        if (!ok)
            v = QLocale::c().toDouble(text, &ok);
    } else {
        v = cell.toDouble(&ok);
    }
    // Text that is not a number has no place on the scale: it is drawn as a gap.
    return ok && std::isfinite(v) ? v : ChartScale::GapLimit - 100;
}

bool sameCell(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const auto& x = *static_cast<const QString*>(a.constData());
        const auto& y = *static_cast<const QString*>(b.constData());
        // A cell handed on from the last table shares its text.
        return (x.constData() == y.constData() && x.size() == y.size()) || x == y;
    }
    // The feed's empty cells: a thousand per series, compared on every point.
    if (a.typeId() == QMetaType::Int && b.typeId() == QMetaType::Int)
        return *static_cast<const int*>(a.constData()) == *static_cast<const int*>(b.constData());
    return a == b;
}

// Whether every column of now is the same column of old less its oldest cell, plus one newest cell.
bool movedOnByOne(const GraphTable& old, const GraphTable& now) {
    if (old.isEmpty() || old.size() != now.size())
        return false;
    const qsizetype points = now.first().size();
    for (qsizetype c = 0; c < now.size(); ++c) {
        const QList<QVariant>& before = old[c];
        const QList<QVariant>& after = now[c];
        if (points < 1 || after.size() != points || before.size() != points)
            return false;
        for (qsizetype j = 0; j + 1 < points; ++j) {
            if (!sameCell(after[j], before[j + 1]))
                return false;
        }
    }
    return true;
}

int shiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int buttonCode(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

} // namespace

GraphLiteWG::GraphLiteWG(QWidget* parent)
    : QFrame(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    m_props.Font = font();
    m_props.TitleFont = font();
}

QString GraphLiteWG::tooManySeriesMessage() {
    return QStringLiteral("Too many data series -- limit is 15");
}

void GraphLiteWG::setBorderStyle(std::int16_t style) {
    m_props.BorderStyle = style;
    setFrameStyle(style == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(1);
}

void GraphLiteWG::SetSeriesOptions(int index, std::int32_t colour, const QString& legend) {
    if (index >= SeriesSlots::Count) {
        if (m_prompts)
            m_prompts->message(this, tooManySeriesMessage(), MessageIcon::None, Prompts::Buttons::Ok);
        return;
    }
    if (index < 0)
        return;
    if (!legend.isEmpty())
        m_slots.legend[std::size_t(index)] = legend;
    if (colour != -1)
        m_slots.colour[std::size_t(index)] = colour;
}

void GraphLiteWG::RegisterData(const GraphTable& table) {
    // A new point moves every column on by one; reading a thousand numbers again for each would cost more
    // than drawing them.
    m_movedOn = m_converted && movedOnByOne(m_table, table);
    m_table = table;
    m_converted = false;
    const int last = std::min<int>(static_cast<int>(table.size()) - 1, SeriesSlots::Count - 1);
    for (int s = 0; s <= last; ++s) {
        if (m_slots.colour[std::size_t(s)] == -1)
            m_slots.colour[std::size_t(s)] = ChartColours::paletteColour(s);
    }
}

const ChartData& GraphLiteWG::data() const {
    if (m_converted)
        return m_data;
    m_converted = true;
    if (m_movedOn) {
        m_movedOn = false;
        const qsizetype newest = m_data.labels.size() - 1;
        m_data.labels.removeFirst();
        m_data.labels.append(m_table.first()[newest].toString());
        for (qsizetype c = 1; c < m_table.size(); ++c) {
            QList<double>& values = m_data.series[c - 1];
            values.removeFirst();
            values.append(cellValue(m_table[c][newest]));
        }
        return m_data;
    }
    m_data = ChartData();
    if (m_table.isEmpty())
        return m_data;
    const QList<QVariant>& labels = m_table.first();
    m_data.labels.reserve(labels.size());
    for (const QVariant& cell : labels)
        m_data.labels.append(cell.toString());
    for (qsizetype c = 1; c < m_table.size(); ++c) {
        const QList<QVariant>& column = m_table[c];
        QList<double> values;
        values.reserve(labels.size());
        for (qsizetype j = 0; j < labels.size(); ++j)
            values.append(j < column.size() ? cellValue(column[j]) : ChartScale::GapLimit - 100);
        m_data.series.append(values);
    }
    return m_data;
}

void GraphLiteWG::Refresh() {
    m_refreshed = true;
    if (!canDraw()) {
        m_stale = true;
        return;
    }
    render();
    update();
}

bool GraphLiteWG::canDraw() const {
    const QWidget* top = window();
    return isVisible() && !(top && top->isMinimized()) && contentsRect().width() > 0 && contentsRect().height() > 0;
}

double GraphLiteWG::twipsPerPixel() const {
    return Twips::forWidget(this).twipsPerPixel();
}

void GraphLiteWG::render() {
    const QSize size = contentsRect().size();
    const qreal ratio = devicePixelRatioF();
    // The picture of the last pass is drawn over when the size holds: a new one each pass costs its memory.
    if (m_picture.size() != size * ratio || m_picture.devicePixelRatio() != ratio) {
        m_picture = QImage(size * ratio, QImage::Format_RGB32);
        m_picture.setDevicePixelRatio(ratio);
    }
    QPainter p(&m_picture);
    const double tpp = twipsPerPixel();
    ChartRenderer renderer(p, tpp, palette(), &m_labels);
    m_geometry = renderer.draw(m_props, m_slots, data(), QSizeF(size.width() * tpp, size.height() * tpp));
    m_stale = false;
    ++m_drawCount;
}

void GraphLiteWG::paintEvent(QPaintEvent* event) {
    // A resize or a refresh while hidden draws anew; otherwise the last picture stands.
    if (m_refreshed && (m_stale || m_picture.deviceIndependentSize().toSize() != contentsRect().size()))
        render();
    QPainter p(this);
    if (m_refreshed)
        p.drawImage(contentsRect().topLeft(), m_picture);
    else
        p.fillRect(contentsRect(), ChartColours::toQColor(m_props.BackColor, palette()));
    p.end();
    QFrame::paintEvent(event);
}

void GraphLiteWG::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (m_stale)
        update();
}

void GraphLiteWG::mouseEvent(QMouseEvent* event, void (GraphLiteWG::*signal)(int, int, double, double)) {
    const double tpp = twipsPerPixel();
    const QPointF at = event->position() - contentsRect().topLeft();
    const Qt::MouseButtons buttons = event->type() == QEvent::MouseMove ? event->buttons() : event->button();
    emit(this->*signal)(buttonCode(buttons), shiftState(event->modifiers()), at.x() * tpp, at.y() * tpp);
}

void GraphLiteWG::mousePressEvent(QMouseEvent* event) {
    mouseEvent(event, &GraphLiteWG::MouseDown);
}

void GraphLiteWG::mouseMoveEvent(QMouseEvent* event) {
    mouseEvent(event, &GraphLiteWG::MouseMove);
}

void GraphLiteWG::mouseReleaseEvent(QMouseEvent* event) {
    mouseEvent(event, &GraphLiteWG::MouseUp);
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

void GraphLiteWG::mouseDoubleClickEvent(QMouseEvent* event) {
    mouseEvent(event, &GraphLiteWG::MouseDown);
    emit DblClick();
}

void GraphLiteWG::keyPressEvent(QKeyEvent* event) {
    emit KeyDown(event->key(), shiftState(event->modifiers()));
    if (!event->text().isEmpty())
        emit KeyPress(event->text().at(0).unicode());
    QFrame::keyPressEvent(event);
}

void GraphLiteWG::keyReleaseEvent(QKeyEvent* event) {
    emit KeyUp(event->key(), shiftState(event->modifiers()));
    QFrame::keyReleaseEvent(event);
}
